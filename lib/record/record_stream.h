#ifndef ZUK_RECORD_RECORD_STREAM_H
#define ZUK_RECORD_RECORD_STREAM_H

namespace zuk::record {

class Record;

// A source of game records in some text format; the format's reader fills the caller's record.
class IRecordStream {
 public:
  virtual void load(Record* record) = 0;
  virtual ~IRecordStream() = default;
};

// The writing counterpart, for formats that store whole records.
class ORecordStream {
 public:
  virtual void save(const Record* record) = 0;
  virtual ~ORecordStream() = default;
};

}  // namespace zuk::record

#endif
