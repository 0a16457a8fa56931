// Pieces of a text table cut and parsed by workers, at most two a worker
// ahead of the steps, and handed to the steps in order; used pieces go back
// to be filled again.
#include "sim/input/parallel_table_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sim/base/errors.h"
#include "sim/base/time_stamps.h"
#include "sim/base/worker_thread.h"

namespace plenvask::sim {

namespace {

// More threads than this parse faster than any step loop takes the steps.
constexpr size_t MOST_WORKERS = 8;
constexpr size_t PIECES_A_WORKER = 2;

// Where a piece of bytes[0, size) may end, searching from `from` on: after
// its last line end, but not between the CR and LF of a CR LF, so not after
// a CR that is the last byte read; 0 where there is no such end.
size_t pieceEnd(const char* bytes, size_t from, size_t size) {
  const auto lastOf = [bytes](char c, size_t begin, size_t end) -> std::optional<size_t> {
    if (begin >= end) return std::nullopt;
    const void* found = memrchr(bytes + begin, c, end - begin);
    if (found == nullptr) return std::nullopt;
    return static_cast<size_t>(static_cast<const char*>(found) - bytes);
  };
  const auto lastEnd = [&](size_t end) -> std::optional<size_t> {
    const std::optional<size_t> lineFeed = lastOf('\n', from, end);
    const std::optional<size_t> carriageReturn = lastOf('\r', lineFeed ? *lineFeed + 1 : from, end);
    return carriageReturn ? carriageReturn : lineFeed;
  };
  std::optional<size_t> at = lastEnd(size);
  if (at && bytes[*at] == '\r' && *at + 1 == size) at = lastEnd(*at);
  return at ? *at + 1 : 0;
}

}  // namespace

size_t ParallelTableSource::workersFor(std::optional<uint64_t> fileBytes) {
  // One processor is the steps' own.
  size_t workers = std::clamp<size_t>(usableProcessors(), 2, MOST_WORKERS + 1) - 1;
  if (fileBytes) workers = std::min<uint64_t>(workers, *fileBytes / PIECE_BYTES + 1);
  return workers;
}

ParallelTableSource::ParallelTableSource(std::unique_ptr<TableReader> reader, size_t workers,
                                         std::optional<uint64_t> fileBytes, size_t pieceBytes)
    : reader_(std::move(reader)),
      in_(reader_->stream()),
      pieceBytes_(std::max<size_t>(1, pieceBytes)),
      stepParts_(reader_->width().value_or(0) * (reader_->format().complex ? 2 : 1)),
      piecesAhead_(PIECES_A_WORKER * std::max<size_t>(1, workers)),
      fileBytes_(fileBytes),
      parser_(reader_->lineParser()) {
  const TableReader::Rest rest = reader_->rest();
  carry_.assign(rest.held.begin(), rest.held.end());
  lineBase_ = rest.firstLine - 1;
  bytesTaken_ = rest.offset;
  for (size_t i = 0; i <= piecesAhead_; ++i) spare_.push_back(std::make_unique<Piece>());
  try {
    for (size_t i = 0; i < std::max<size_t>(1, workers); ++i)
      workers_.push_back(startWorkerThread([this] { work(); }));
  } catch (...) {
    stop();
    throw;
  }
}

ParallelTableSource::~ParallelTableSource() {
  stop();
}

void ParallelTableSource::stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

// A spare piece, once fewer than the bound are ahead of the steps; null
// when no piece is to be cut any more.
std::unique_ptr<ParallelTableSource::Piece> ParallelTableSource::reservePiece() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return stopping_ || allCut_ || reserved_ < piecesAhead_; });
  if (stopping_ || allCut_) return nullptr;
  ++reserved_;
  std::unique_ptr<Piece> piece = std::move(spare_.back());
  spare_.pop_back();
  return piece;
}

void ParallelTableSource::work() {
  // A parser of the worker's own: parsing keeps its scratch in it.
  TableLineParser parser = reader_->lineParser();
  while (std::unique_ptr<Piece> piece = reservePiece()) {
    bool cutOne = false;
    size_t count = 0;
    {
      const std::lock_guard<std::mutex> lock(readMutex_);
      cutOne = cut(*piece);
      count = cutPieces_;
    }
    if (!cutOne) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        --reserved_;
        spare_.push_back(std::move(piece));
        allCut_ = true;
        pieceCount_ = count;
      }
      changed_.notify_all();
      return;
    }
    parse(*piece, parser);
    publish(std::move(piece));
  }
}

void ParallelTableSource::readMore(std::vector<char>& bytes) {
  const size_t held = bytes.size();
  bytes.resize(held + pieceBytes_);
  std::streambuf* buffer = in_.rdbuf();
  const std::streamsize count =
      buffer != nullptr
          ? buffer->sgetn(bytes.data() + held, static_cast<std::streamsize>(pieceBytes_))
          : 0;
  bytes.resize(held + static_cast<size_t>(std::max<std::streamsize>(count, 0)));
  if (count <= 0) readEnded_ = true;
}

// The next piece of the file: at least pieceBytes_ of whole lines where the
// file has them, else the rest; false when nothing is left. A read that
// fails ends the file after the piece's whole lines, with the failure.
bool ParallelTableSource::cut(Piece& piece) {
  std::vector<char>& bytes = piece.bytes;
  bytes.swap(carry_);
  carry_.clear();
  piece.failure = nullptr;
  size_t searched = 0;  // no end of the piece stands before this
  try {
    while (!readEnded_) {
      if (bytes.size() < pieceBytes_) {
        readMore(bytes);
        continue;
      }
      if (const size_t end = pieceEnd(bytes.data(), searched, bytes.size()); end > 0) {
        carry_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end());
        bytes.resize(end);
        break;
      }
      // A line longer than the piece: a trailing CR is looked at again.
      searched = bytes.size() - (bytes.back() == '\r' ? 1 : 0);
      readMore(bytes);
    }
  } catch (...) {
    piece.failure = std::current_exception();
    readEnded_ = true;
    bytes.resize(pieceEnd(bytes.data(), 0, bytes.size()));
  }
  if (bytes.empty() && !piece.failure) return false;
  piece.index = cutPieces_++;
  return true;
}

void ParallelTableSource::parse(Piece& piece, TableLineParser& parser) const {
  piece.parts.clear();
  piece.stamps.clear();
  piece.steps = 0;
  piece.failedLine = 0;
  const bool stamps = reader_->timeStamps() != nullptr;
  LineSource lines(std::string_view(piece.bytes.data(), piece.bytes.size()), "", 1);
  std::string_view line;
  std::vector<double> step;
  try {
    while (lines.next(line)) {
      parser.parse(line, lines.lineNumber(), step);
      piece.parts.insert(piece.parts.end(), step.begin(), step.end());
      if (stamps) piece.stamps.push_back(parser.stamp());
      ++piece.steps;
    }
  } catch (const InputError&) {
    // Told again with its line number once the piece's first line is known.
    piece.failedLine = lines.lineNumber();
    piece.failedAt = static_cast<size_t>(line.data() - piece.bytes.data());
    piece.failedLength = line.size();
    piece.failure = std::current_exception();
  } catch (...) {
    piece.failure = std::current_exception();
  }
  piece.lines = lines.lineNumber();
}

void ParallelTableSource::publish(std::unique_ptr<Piece> piece) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // After a failure nothing further is read.
    if (piece->failure) stopping_ = true;
    ready_[piece->index] = std::move(piece);
  }
  changed_.notify_all();
}

bool ParallelTableSource::takePiece() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (current_) {
    spare_.push_back(std::move(current_));
    --reserved_;
    changed_.notify_all();
  }
  changed_.wait(lock,
                [this] { return ready_.count(taken_) > 0 || (allCut_ && taken_ >= pieceCount_); });
  const auto found = ready_.find(taken_);
  if (found == ready_.end()) return false;
  current_ = std::move(found->second);
  ready_.erase(found);
  lock.unlock();
  ++taken_;
  position_ = 0;
  if (const std::shared_ptr<TimeStamps>& stamps = reader_->timeStamps())
    for (const std::string& stamp : current_->stamps) stamps->push(stamp);
  return true;
}

// The failure after the current piece's steps: a failed line parsed again
// with its number in the file, to throw the reader's own error.
void ParallelTableSource::fail() {
  const Piece& piece = *current_;
  if (piece.failedLine > 0) {
    const std::string_view line(piece.bytes.data() + piece.failedAt, piece.failedLength);
    std::vector<double> step;
    parser_.parse(line, lineBase_ + piece.failedLine, step);
  }
  std::rethrow_exception(piece.failure);
}

bool ParallelTableSource::next(std::vector<double>& parts) {
  while (!current_ || position_ == current_->steps) {
    if (current_) {
      if (current_->failure) fail();
      lineBase_ += current_->lines;
      bytesTaken_ += current_->bytes.size();
    }
    if (!takePiece()) return false;
  }
  const double* step = current_->parts.data() + position_ * stepParts_;
  parts.assign(step, step + stepParts_);
  ++position_;
  return true;
}

std::optional<double> ParallelTableSource::fractionRead() {
  if (!fileBytes_ || *fileBytes_ == 0) return std::nullopt;
  return std::min(1.0, static_cast<double>(bytesTaken_) / static_cast<double>(*fileBytes_));
}

}  // namespace plenvask::sim
