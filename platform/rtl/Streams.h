// Streams of bytes: the abstract stream and the stream held in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// A sequence of bytes with a position, read and written from the position.
class TStream : public TObject {
 public:
  MIRVANO_CLASS_NAME(TStream)

  // Copies up to Count bytes from the position into Buffer and moves the
  // position past them; answers the number of bytes copied.
  virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
  // Writes Count bytes at the position (the stream grows as needed) and moves
  // the position past them; answers the number written.
  virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
  // Moves the position and answers it; a position before the start becomes 0.
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;
  virtual std::int64_t GetSize() const = 0;

  std::int64_t GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t Value) { Seek(Value, soBeginning); }
};

// A stream kept in memory; positions past the end read nothing, a write past
// the end fills the gap with zero bytes.
class TMemoryStream : public TStream {
 public:
  MIRVANO_CLASS_NAME(TMemoryStream)

  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t GetSize() const override { return static_cast<std::int64_t>(FData.size()); }
  // Cuts or extends (with zero bytes) the stream; the position stays, at most
  // the new size.
  void SetSize(std::int64_t NewSize);
  void Clear();

  // The bytes of the stream.
  const std::vector<std::uint8_t>& Memory() const { return FData; }

 private:
  std::vector<std::uint8_t> FData;
  std::int64_t FPosition = 0;
};

}  // namespace mirvano
