// The seal on a child's result. The block runs in the child and holds the
// child's pipes, so a block could write a result of its own into every one
// of them. The parent therefore chooses a fresh random value for each child
// only when the child asks for it, after its work (every call of the block
// in it) is done, and sends it then; the child's result must start with the
// request and that value. A block that writes to the pipes blindly cannot
// know the value, so its bytes do not pass for the child's result. (This
// tells a faulty block's writes from the child's; a block that sets out to
// read the value as it arrives is beyond what the validator checks.)
#ifndef PLENVASK_VALIDATE_RESULT_SEAL_H
#define PLENVASK_VALIDATE_RESULT_SEAL_H

#include <cstddef>
#include <optional>
#include <string>

#include "validate/unique_fd.h"

namespace plenvask::validate {

class ResultSeal {
 public:
  // Makes the pipe the value goes through; ok() is false when it cannot.
  ResultSeal();
  bool ok() const { return pipe_.ok(); }

  // In the child, right after fork: keeps the reading end only, which
  // childFd() then is.
  void enterChild();
  int childFd() const { return pipe_.read.get(); }
  // In the child, after the work: asks for the value through resultFd,
  // waits for it, then writes it and text.
  void sendSealed(int resultFd, const std::string& text);

  // In the parent, whenever the result pipe has given bytes: the first time
  // it has, chooses the value and sends it. The parent keeps both ends of
  // the pipe, so that sending never meets a closed pipe.
  void answer(size_t resultBytes);
  // In the parent, after the child ended: what came after the seal; nullopt
  // when the result does not start with the request and the value sent.
  std::optional<std::string> opened(const std::string& result) const;

 private:
  Pipe pipe_;
  std::string value_;  // empty until sent
};

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_RESULT_SEAL_H
