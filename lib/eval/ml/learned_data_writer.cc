#include "eval/ml/learned_data_writer.h"

#include <charconv>
#include <ostream>

namespace zuk::eval::ml {
namespace {

// Formats integers into a fixed buffer and hands it to the stream in large pieces: four million
// integers through operator<< would take several times as long.
class IntegerLineWriter {
 public:
  explicit IntegerLineWriter(std::ostream& os) : os_(os) {}
  ~IntegerLineWriter() { flush(); }
  IntegerLineWriter(const IntegerLineWriter&) = delete;
  IntegerLineWriter& operator=(const IntegerLineWriter&) = delete;

  void write(int value) {
    if (used_ + MAX_LINE > sizeof(buffer_)) flush();
    char* end = std::to_chars(buffer_ + used_, buffer_ + sizeof(buffer_), value).ptr;
    *end++ = '\n';
    used_ = static_cast<std::size_t>(end - buffer_);
  }

 private:
  static constexpr std::size_t MAX_LINE = 16;

  void flush() {
    os_.write(buffer_, static_cast<std::streamsize>(used_));
    used_ = 0;
  }

  std::ostream& os_;
  char buffer_[1 << 16];
  std::size_t used_ = 0;
};

}  // namespace

void writeWeightFile(std::ostream& os, const WeightFileValue& value) {
  IntegerLineWriter writer(os);
  for (const WeightBlock& block : weightFileBlocks())
    for (int i = 0; i < block.integers; ++i) writer.write(value(block, i));
}

void writeProgressFile(std::ostream& os, const ProgressFileValue& value) {
  IntegerLineWriter writer(os);
  for (const ProgressFileTable& table : progressFileTables())
    for (int i = 0; i < table.entries; ++i) writer.write(value(table, i));
}

}  // namespace zuk::eval::ml
