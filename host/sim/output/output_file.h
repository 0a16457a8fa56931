// The descriptor an output goes to: writes resumed after short and
// interrupted ones, and what the descriptor allows, found out once when it
// is taken: seeking back (to settle a header), and being cut back (so that a
// failed write leaves only whole lines or whole steps).
#ifndef PLENVASK_SIM_OUTPUT_OUTPUT_FILE_H
#define PLENVASK_SIM_OUTPUT_OUTPUT_FILE_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plenvask::sim {

class OutputFile {
 public:
  // Writes to fd, named name in messages; closes it at the end when owned.
  OutputFile(int fd, std::string name, bool owned);
  // Creates or truncates path; throws InputError "cannot write 'PATH': REASON".
  static std::unique_ptr<OutputFile> create(const std::string& path);
  // Standard output, named "standard output".
  static std::unique_ptr<OutputFile> standardOutput();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  virtual ~OutputFile();

  // What a write did: the bytes that reached the file, and the errno that
  // stopped it (0 when every byte was written).
  struct Written {
    size_t bytes = 0;
    int error = 0;
  };
  // Writes all of data unless a write fails; uses nothing but write(2), so a
  // signal handler may call it.
  Written writeAll(const char* data, size_t size) noexcept;
  // Writes all of data or throws InputError "cannot write 'NAME': REASON".
  void write(std::string_view data);
  // Writes data at offset, leaving the position of the next write as it is;
  // only where canSeek(). Throws as write does.
  void writeAt(uint64_t offset, std::string_view data);
  [[noreturn]] void throwWriteError(int error) const;

  // Where the next write goes, when canSeek().
  uint64_t position() const noexcept;
  // Removes the last bytes written (the end of the file is then where the
  // next write goes), when the output is a regular file; a pipe or a
  // terminal keeps what it was given. Safe in a signal handler.
  void cutBack(size_t bytes) noexcept;

  // A regular file or a device that seeks, not opened to append: what is
  // written can be rewritten in place.
  bool canSeek() const { return canSeek_; }
  // A regular file: what is written can be cut off again.
  bool canCut() const { return canCut_; }
  const std::string& name() const { return name_; }

 protected:
  // One write(2); a test puts its faults here.
  virtual ssize_t writeSome(const char* data, size_t size) noexcept;
  int fd() const { return fd_; }

 private:
  int fd_;
  std::string name_;
  bool owned_;
  bool canSeek_ = false, canCut_ = false;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OUTPUT_OUTPUT_FILE_H
