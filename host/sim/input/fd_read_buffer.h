// A read buffer on a file descriptor that reports read errors with their
// reason and that an interrupt can end; a regular file can also be told
// its position and seeked, so that a reader can check a size it is given
// against the file's before it allocates for it.
#ifndef PLENVASK_SIM_INPUT_FD_READ_BUFFER_H
#define PLENVASK_SIM_INPUT_FD_READ_BUFFER_H

#include <csignal>
#include <ios>
#include <memory>
#include <streambuf>
#include <string>

namespace plenvask::sim {

class FdReadBuffer : public std::streambuf {
 public:
  // Reads fd, named name in messages; closes it at the end when owned. A
  // read that a signal interrupts gives the end of the file once *stop is
  // non-zero (stop may be null), else it is retried.
  FdReadBuffer(int fd, std::string name, bool owned, const volatile std::sig_atomic_t* stop);
  FdReadBuffer(const FdReadBuffer&) = delete;
  FdReadBuffer& operator=(const FdReadBuffer&) = delete;
  ~FdReadBuffer() override;

 protected:
  // Throws InputError "cannot read 'NAME': REASON" when a read fails.
  int_type underflow() override;
  // What a regular file holds past its position; 0 (not known) otherwise.
  std::streamsize showmanyc() override;
  // A request as large as the buffer or larger, once the buffer is empty,
  // is read straight into the caller's memory, in one read; errors as
  // underflow's.
  std::streamsize xsgetn(char* into, std::streamsize count) override;
  // Positions in a regular file (seeking from its end by its size as fstat
  // gives it); -1 for a pipe, a terminal or any other descriptor.
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  static constexpr size_t CAPACITY = size_t{1} << 16;
  int fd_;
  std::string name_;
  bool owned_;
  const volatile std::sig_atomic_t* stop_;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_FD_READ_BUFFER_H
