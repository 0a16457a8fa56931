// A text table's data lines parsed on several threads. The file is cut into
// pieces at line ends, one worker at a time reading the next piece, and
// each piece is parsed whole by the worker that cut it; the steps are handed
// out in the file's order. Every step, time stamp and error is the one the
// table reader gives alone: a piece's failed line is parsed again by the
// reader's own parser once its line number is known, so that an error
// comes after exactly the steps before it, with the same message.
#ifndef PLENVASK_SIM_INPUT_PARALLEL_TABLE_SOURCE_H
#define PLENVASK_SIM_INPUT_PARALLEL_TABLE_SOURCE_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/input/data_source.h"
#include "sim/input/table_reader.h"

namespace plenvask::sim {

class ParallelTableSource : public DataSource {
 public:
  // Steps of this many parts or more are read on one thread (by the reader
  // read ahead): each piece would hold several of them.
  static constexpr size_t WIDEST_STEP_PARTS = size_t{1} << 16;
  static constexpr size_t PIECE_BYTES = size_t{1} << 18;

  // Takes reader over once width() has read its first lines; reader reads no
  // line after that. workers: the threads that cut and parse pieces of about
  // pieceBytes each. fileBytes: the file's size, to tell how much is read.
  ParallelTableSource(std::unique_ptr<TableReader> reader, size_t workers,
                      std::optional<uint64_t> fileBytes, size_t pieceBytes = PIECE_BYTES);
  ParallelTableSource(const ParallelTableSource&) = delete;
  ParallelTableSource& operator=(const ParallelTableSource&) = delete;
  ~ParallelTableSource() override;

  // The workers worth starting for a file of fileBytes on this machine.
  static size_t workersFor(std::optional<uint64_t> fileBytes);

  bool next(std::vector<double>& parts) override;
  std::optional<double> fractionRead() override;
  std::string elementColumn(size_t element) const override {
    return reader_->elementColumn(element);
  }

 private:
  // Whole lines of the file, and the steps parsed from them.
  struct Piece {
    size_t index = 0;  // in the file's order
    std::vector<char> bytes;
    std::vector<double> parts;  // the steps' parts, one step after another
    std::vector<std::string> stamps;
    size_t steps = 0;
    long lines = 0;  // every line of the piece, blank and comment lines too
    // The line that failed to parse (from 1; 0: none), where it starts in
    // bytes and its length; or, with no failed line, a read that failed
    // after the piece's lines.
    long failedLine = 0;
    size_t failedAt = 0, failedLength = 0;
    std::exception_ptr failure;
  };

  void stop();
  void work();
  std::unique_ptr<Piece> reservePiece();
  bool cut(Piece& piece);
  void readMore(std::vector<char>& bytes);
  void parse(Piece& piece, TableLineParser& parser) const;
  void publish(std::unique_ptr<Piece> piece);
  bool takePiece();
  [[noreturn]] void fail();

  std::unique_ptr<TableReader> reader_;
  std::istream& in_;
  const size_t pieceBytes_, stepParts_;
  const size_t piecesAhead_;  // pieces cut ahead of the steps, at most
  const std::optional<uint64_t> fileBytes_;
  TableLineParser parser_;  // the steps' thread's own, for a failed line

  // Cutting, one worker at a time (readMutex_).
  std::mutex readMutex_;
  std::vector<char> carry_;  // what follows the last piece cut: part of a line
  bool readEnded_ = false;
  size_t cutPieces_ = 0;

  // Between the workers and the steps' thread (mutex_).
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t reserved_ = 0;    // pieces being cut, parsed or waiting, not yet taken
  bool allCut_ = false;    // no piece follows the cutPieces_ cut
  bool stopping_ = false;  // no piece is to be cut any more
  size_t pieceCount_ = 0;  // once allCut_
  std::map<size_t, std::unique_ptr<Piece>> ready_;
  std::vector<std::unique_ptr<Piece>> spare_;

  // The steps' thread's.
  std::unique_ptr<Piece> current_;
  size_t taken_ = 0, position_ = 0;
  long lineBase_ = 0;                    // the number of the line before current_'s first
  std::atomic<uint64_t> bytesTaken_{0};  // of the file, up to current_'s end

  std::vector<std::thread> workers_;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_PARALLEL_TABLE_SOURCE_H
