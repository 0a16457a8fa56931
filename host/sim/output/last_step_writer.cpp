// --last: only the last step reaches the writer of the chosen format.
#include <cstring>
#include <vector>

#include "sim/output/output_writer.h"

namespace plenvask::sim {

namespace {

// Keeps a copy of the latest step and hands it on at finish.
class LastStepWriter : public OutputWriter {
 public:
  LastStepWriter(std::unique_ptr<OutputWriter> inner, const OutputShape& shape)
      : inner_(std::move(inner)),
        last_(static_cast<size_t>(shape.dims.width) * (shape.complex ? 2 : 1)) {}

  void write(long step, const double* values) override {
    std::memcpy(last_.data(), values, last_.size() * sizeof(double));
    lastStep_ = step;
  }

  void finish() override {
    if (ended_) return;
    ended_ = true;
    if (lastStep_ > 0) inner_->write(lastStep_, last_.data());
    inner_->finish();
  }

  // The last good step before a failure is not the run's last step: the
  // output stays as it was, without even a header.
  void finishAfterFailure() override { ended_ = true; }

 private:
  std::unique_ptr<OutputWriter> inner_;
  std::vector<double> last_;
  long lastStep_ = 0;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<OutputWriter> makeLastStepWriter(std::unique_ptr<OutputWriter> inner,
                                                 const OutputShape& shape) {
  return std::make_unique<LastStepWriter>(std::move(inner), shape);
}

}  // namespace plenvask::sim
