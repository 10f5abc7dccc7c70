/*
 * Turns file records into single lines of text and back, and reads stored lines from a file one at
 * a time. Writing unpacks the date and time bit fields, builds the tab-separated line in a
 * caller's buffer and hands it to the file. Reading fetches a line, picks a parser by the
 * requested form, packs date and time again and keeps the name as the last part. Writer and reader
 * hold inverse rules for hours and years, so a change to one needs the matching change to the
 * other. No state is kept between calls.
 */
#include "engine/RecordLine.h"

#include <cstdio>
#include <cstring>

#include "engine/FieldScan.h"
#include "platform/files/TextFile.h"

namespace {

// Fields the reader found, before they are packed.
struct LineFields {
  int month = 0;
  int day = 0;
  int year = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  char letter = 0;
};

// The reader's hour rule, the inverse of the writer's: 12 is 0, P adds 12. Unsigned arithmetic
// keeps values from a damaged line defined.
uint32_t PackTime(const LineFields& fields) {
  // Worked example: 3:07:09 with P gives hour 15, so 15 * 2048 + 7 * 32 + 4 = 30948. Seconds are
  // stored in steps of two, so an odd second comes back one lower, here as 8.
  int hour = fields.hour;
  if (hour == 12) hour = 0;
  uint32_t packedHour = static_cast<uint32_t>(hour);
  if (fields.letter == 'P') packedHour += 12;
  return packedHour * 2048u + static_cast<uint32_t>(fields.minute) * 32u + static_cast<uint32_t>(fields.second / 2);
}

// The reader's year rule: 80-99 are 1980-1999, 00-79 are 2000-2079, full years stand for
// themselves.
uint32_t PackDate(const LineFields& fields) {
  // The packed year counts from 1980: 99 gives 19, 5 becomes 105 and gives 25, and 2080 becomes
  // 180 and gives 100. So 3/5/99 packs to 19 * 512 + 3 * 32 + 5 = 9829.
  uint32_t year = static_cast<uint32_t>(fields.year);
  if (fields.year < 80) {
    year += 100;
  } else if (fields.year > 2000) {
    year -= 1900;
  }
  return (year - 80u) * 512u + static_cast<uint32_t>(fields.month) * 32u + static_cast<uint32_t>(fields.day);
}

// Copies the name, its line end removed; false when nothing is left or it is too long for a name.
bool TakeName(const char* text, StoredRecord* record) {
  size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') --length;
  // A name that just fills the array is refused too, since the terminator needs a byte; an
  // overlong name fails the line instead of being cut to a different name.
  if (length == 0 || length >= sizeof record->name) return false;
  std::memcpy(record->name, text, length);
  record->name[length] = '\0';
  return true;
}

// Works on a copy because SplitField eats the line from the front; after five fields what remains
// is the name. The result rests on the name alone: with too few tabs the remainder is empty and
// TakeName refuses it.
bool ParseCurrentForm(const char* line, StoredRecord* record) {
  char rest[kRecordLineCapacity];
  std::snprintf(rest, sizeof rest, "%s", line);
  char field[kFieldCapacity];
  LineFields fields;

  SplitField(rest, field, sizeof field);
  FieldScan(field).Decimal(&record->size);
  SplitField(rest, field, sizeof field);
  FieldScan(field).Decimal(&fields.month).Literal('/').Decimal(&fields.day).Literal('/').Decimal(&fields.year);
  SplitField(rest, field, sizeof field);
  FieldScan(field)
      .Decimal(&fields.hour)
      .Literal(':')
      .Decimal(&fields.minute)
      .Literal(':')
      .Decimal(&fields.second)
      .Space()
      .Character(&fields.letter)
      .Literal('M');
  SplitField(rest, field, sizeof field);
  FieldScan(field).Decimal(&record->checksum);
  SplitField(rest, field, sizeof field);
  // An empty CRC field converts nothing, which is how a record written without a CRC is
  // recognised.
  record->crcValid = FieldScan(field).Hex(&record->crc).Converted() == 1;

  record->time = PackTime(fields);
  record->date = PackDate(fields);
  return TakeName(rest, record);
}

// Handles lines such as "1234 3/5/99!567 README.TXT", with or without a time before the '!'. The
// longer layout is tried first, and its conversion count tells which one the line has.
bool ParseLegacyForm(const char* line, StoredRecord* record) {
  LineFields fields;
  record->crcValid = 0;
  const int withTime = FieldScan(line)
                           .Decimal(&record->size)
                           .Space()
                           .Decimal(&fields.month)
                           .Literal('/')
                           .Decimal(&fields.day)
                           .Literal('/')
                           .Decimal(&fields.year)
                           .Space()
                           .Decimal(&fields.hour)
                           .Literal(':')
                           .Decimal(&fields.minute)
                           .Literal(':')
                           .Decimal(&fields.second)
                           .Space()
                           .Character(&fields.letter)
                           .Literal('M')
                           .Literal('!')
                           .Decimal(&record->checksum)
                           .Converted();
  // Nine conversions are the size, three date parts, three time parts, the letter and the
  // checksum.
  if (withTime == 9) {
    record->time = PackTime(fields);
  } else {
    record->time = 0;
    // The failed first scan may have filled some fields already, so they are cleared before the
    // line is scanned again from its start.
    fields = LineFields();
    const int withoutTime = FieldScan(line)
                                .Decimal(&record->size)
                                .Space()
                                .Decimal(&fields.month)
                                .Literal('/')
                                .Decimal(&fields.day)
                                .Literal('/')
                                .Decimal(&fields.year)
                                .Literal('!')
                                .Decimal(&record->checksum)
                                .Converted();
    // Size, month, day, year and checksum make five; without a time, all of them are required.
    if (withoutTime < 5) return false;
  }
  record->date = PackDate(fields);

  // The name starts after the first blank behind the first '!', that is, after the checksum. Later
  // blanks or '!' characters therefore stay part of the name.
  const char* mark = std::strchr(line, '!');
  if (mark == nullptr) return false;
  const char* blank = std::strchr(mark, ' ');
  if (blank == nullptr) return false;
  return TakeName(blank + 1, record);
}

}  // namespace

namespace {

// Appends to a fixed buffer and cuts the text at its capacity, as snprintf would.
class LineBuilder {
 public:
  LineBuilder(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  void Char(char c) {
    // The length counts on past the end while the store stops one byte short of the capacity,
    // leaving room for the terminator. With capacity 8 and ten characters, seven are stored and
    // Finish returns 7.
    if (length_ + 1 < capacity_) buffer_[length_] = c;
    ++length_;
  }
  void Decimal(uint32_t value) {
    // Ten digits hold the largest 32-bit value, 4294967295. Digits come out lowest first and are
    // then emitted backwards; the do loop makes zero print as one digit.
    char digits[10];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0) Char(digits[--count]);
  }
  // At least two digits, as "%02d" gives for the values written here (never negative).
  void TwoDigits(uint32_t value) {
    if (value < 10) Char('0');
    Decimal(value);
  }
  void Hex(uint32_t value) {
    char digits[8];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value & 15u];
      value >>= 4;
    } while (value != 0);
    while (count > 0) Char(digits[--count]);
  }
  void Text(const char* text) {
    for (; *text != '\0'; ++text) Char(*text);
  }
  // Terminates the text; returns its length as cut to the capacity.
  size_t Finish() {
    // With no capacity there is no byte even for the terminator, and capacity_ - 1 would wrap
    // around.
    if (capacity_ == 0) return 0;
    const size_t kept = length_ < capacity_ ? length_ : capacity_ - 1;
    buffer_[kept] = '\0';
    return kept;
  }

 private:
  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
};

}  // namespace

// Returns the length actually kept, not the length the full line would have had. A date of 9829
// and a time of 30948 come out as 3/5/99 and 3:07:08 PM.
size_t FormatRecordLine(const FileRecord& record, char* buffer, size_t capacity) {
  const uint32_t yearOffset = record.date >> 9;
  const int month = static_cast<int>((record.date >> 5) & 15u);
  const int day = static_cast<int>(record.date & 31u);
  int year;
  // Offsets 0-19 are written as 80-99, 20-99 as 00-79, and from 100 on as full years starting at
  // 2080, matching what PackDate accepts.
  if (yearOffset < 20) {
    year = static_cast<int>(yearOffset) + 80;
  } else if (yearOffset <= 99) {
    year = static_cast<int>(yearOffset) - 20;
  } else {
    year = static_cast<int>(yearOffset) + 1980;
  }

  int hour = static_cast<int>(record.time >> 11);
  const int minute = static_cast<int>((record.time >> 5) & 63u);
  const int second = static_cast<int>(record.time & 31u) * 2;
  char letter = 'A';
  // Must come before the zero test below: noon turns from 12 to 0 and then back to 12 with P,
  // while midnight stays with A. Hours from 24 up are written unchanged with A, and PackTime
  // returns them as they were.
  if (hour >= 12 && hour <= 23) {
    hour -= 12;
    letter = 'P';
  }
  if (hour == 0) hour = 12;

  // Built by hand rather than with snprintf: a run writes one line per file, and the general
  // formatter was a noticeable share of a run over many small files. The layout is exactly
  // "%u\t%d/%d/%02d\t%d:%02d:%02d %cM\t%u\t%x\t%s\n" (the CRC field empty without a CRC).
  LineBuilder line(buffer, capacity);
  line.Decimal(record.size);
  line.Char('\t');
  line.Decimal(static_cast<uint32_t>(month));
  line.Char('/');
  line.Decimal(static_cast<uint32_t>(day));
  line.Char('/');
  line.TwoDigits(static_cast<uint32_t>(year));
  line.Char('\t');
  line.Decimal(static_cast<uint32_t>(hour));
  line.Char(':');
  line.TwoDigits(static_cast<uint32_t>(minute));
  line.Char(':');
  line.TwoDigits(static_cast<uint32_t>(second));
  line.Char(' ');
  line.Char(letter);
  line.Char('M');
  line.Char('\t');
  line.Decimal(record.checksum);
  line.Char('\t');
  // The tab after the CRC is written either way, so the name stays the sixth field.
  if (record.crcValid) line.Hex(record.crc);
  line.Char('\t');
  line.Text(record.name);
  line.Char('\n');
  return line.Finish();
}

bool WriteRecordLine(TextFile& file, const FileRecord& record) {
  char line[kRecordLineCapacity + kNameCapacity];
  FormatRecordLine(record, line, sizeof line);
  return file.Write(line);
}

bool ParseRecordLine(const char* line, RecordForm form, StoredRecord* record) {
  *record = StoredRecord();
  if (form == LegacyForm) return ParseLegacyForm(line, record);
  return ParseCurrentForm(line, record);
}

// Moves the text before the first tab into field and removes it, tab included, from line:
// "12\t3/5/99\tA" leaves "3/5/99\tA". Without a tab the whole line is the field and line becomes
// empty, so further calls yield empty fields. fieldCapacity must be at least 1.
void SplitField(char* line, char* field, size_t fieldCapacity) {
  const size_t length = std::strlen(line);
  const char* tab = static_cast<const char*>(std::memchr(line, '\t', length));
  const size_t fieldLength = tab != nullptr ? static_cast<size_t>(tab - line) : length;
  // A field too long for the buffer is cut there, but still removed from the line in full, so the
  // following fields keep their places.
  const size_t kept = fieldLength < fieldCapacity - 1 ? fieldLength : fieldCapacity - 1;
  std::memcpy(field, line, kept);
  field[kept] = '\0';
  if (tab == nullptr) {
    line[0] = '\0';
    return;
  }
  const size_t restLength = length - fieldLength - 1;
  // Source and target overlap within the same buffer, which memcpy does not allow.
  std::memmove(line, tab + 1, restLength);
  line[restLength] = '\0';
}

void RemoveLineEnd(char* text) {
  const size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
}

// Missing means no line could be read, and record is then untouched; Bad means a line was read but
// did not parse, and record may hold part of it.
StoredLine ReadStoredRecord(LineReader& file, RecordForm form, StoredRecord* record) {
  char line[kRecordLineCapacity];
  if (!file.ReadLine(line, sizeof line)) return StoredLine::Missing;
  return ParseRecordLine(line, form, record) ? StoredLine::Good : StoredLine::Bad;
}

// The name is not copied; the record keeps its own.
void TakeStoredFields(FileRecord& record, const StoredRecord& stored) {
  record.size = stored.size;
  record.date = stored.date;
  record.time = stored.time;
  record.checksum = stored.checksum;
  record.crc = stored.crc;
  record.crcValid = static_cast<uint8_t>(stored.crcValid != 0);
}
