#ifndef ZUK_RECORD_CSA_RECORD_H
#define ZUK_RECORD_CSA_RECORD_H

#include "record/csa.h"
#include "record/record.h"
#include "record/record_stream.h"
#include "record/record_visitor.h"
#include "state/num_effect_state.h"
#include "state/simple_state.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace zuk::record::csa {

// Reads a CSA game record line by line into a Record.
//
// The reader keeps a position of its own: the set-up lines build it, the turn line ("+" or "-"
// alone) copies it into the record as the initial position, and every move line is read,
// checked and played against it, so that each move is understood in the position where it was
// made. Malformed text ends the reading with CsaIOError naming the offending line; the lines
// before it stay applied to the record.
class InputStream : public IRecordStream {
 public:
  // A stream that has already failed is refused with CsaIOError.
  explicit InputStream(std::istream& is);
  // The same, sharing the caller's visitor, whose observers then see every move read.
  InputStream(std::istream& is, std::shared_ptr<RecordVisitor> visitor);
  ~InputStream() override;

  void load(Record* record) override;

 private:
  std::istream& is_;
  state::SimpleState state_;
  std::shared_ptr<RecordVisitor> visitor_;
};

// Applies one line (without its line end) to the visitor's record and position.
void csaParseLine(const std::shared_ptr<RecordVisitor>& visitor, std::string line);

// A whole record read from a named file when constructed.
class CsaFile {
 public:
  // A file that cannot be opened throws CsaIOError "CsaFile::CsaFile file cannot read " + name.
  explicit CsaFile(const std::string& fileName);
  ~CsaFile();

  const Record& record() const { return record_; }
  Record& record() { return record_; }
  state::NumEffectState initialState() const { return record_.initialState(); }

 private:
  Record record_;
};

// A whole record read from text in memory when constructed.
class CsaString {
 public:
  explicit CsaString(const char* text);
  ~CsaString();

  const Record& record() const { return *record_; }
  Record& record() { return *record_; }
  state::NumEffectState initialState() const { return record_->initialState(); }

 private:
  std::unique_ptr<Record> record_;
};

}  // namespace zuk::record::csa

#endif
