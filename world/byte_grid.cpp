/*
 * Copies, moves, reshapes and accesses the cells of a byte grid. Copying and re-creation reuse the
 * present storage when it is large enough, and Get and Set check their indices before touching it.
 * Set and each reshape draw a new revision through Touch, while a move hands the source's revision
 * over along with its cells.
 */
#include "world/byte_grid.h"

#include <cstring>

namespace vorlent {

ByteGrid::ByteGrid(const ByteGrid& other) { *this = other; }

ByteGrid& ByteGrid::operator=(const ByteGrid& other) {
  if (this == &other) return *this;
  if (!other.exists_) {
    Clear();
    return *this;
  }
  // The cells may stay unfilled here because the copy below overwrites all of them; the target
  // also gets a new revision rather than the source's.
  RecreateForOverwrite(other.max_col_, other.max_row_);
  std::memcpy(data_.get(), other.data_.get(), cell_count());
  return *this;
}

ByteGrid& ByteGrid::operator=(ByteGrid&& other) noexcept {
  if (this == &other) return *this;
  data_ = std::move(other.data_);
  capacity_ = std::exchange(other.capacity_, 0);
  max_col_ = std::exchange(other.max_col_, 0);
  max_row_ = std::exchange(other.max_row_, 0);
  exists_ = std::exchange(other.exists_, false);
  revision_ = other.revision_;
  // Only after the target has taken the old revision, so that the two grids never share one.
  other.Touch();
  return *this;
}

void ByteGrid::Recreate(std::int32_t max_col, std::int32_t max_row) { Reshape(max_col, max_row, true); }

void ByteGrid::Reshape(std::int32_t max_col, std::int32_t max_row, bool zero_fill) {
  if (max_col < 0 || max_row < 0) ThrowRunError(ErrorNumber::IndexOutOfRange);
  // Bounds are highest indices, so each axis has one cell more: 3 x 2 gives 4 * 3 = 12 cells.
  const std::size_t cells = (static_cast<std::size_t>(max_col) + 1) * (static_cast<std::size_t>(max_row) + 1);
  if (cells > capacity_) {
    // Frees the old block before asking for the larger one, and leaves the grid absent if that
    // fails.
    Clear();
    // calloc hands out zeroed pages lazily, so a huge declared map that the
    // file never fills costs no time up front.
    auto* fresh = static_cast<std::uint8_t*>(zero_fill ? std::calloc(cells, 1) : std::malloc(cells));
    if (fresh == nullptr) ThrowRunError(ErrorNumber::OutOfMemory);
    data_.reset(fresh);
    capacity_ = cells;
  } else if (zero_fill) {
    std::memset(data_.get(), 0, cells);
  }
  max_col_ = static_cast<i16>(max_col);
  max_row_ = static_cast<i16>(max_row);
  exists_ = true;
  Touch();
}

void ByteGrid::Clear() {
  data_.reset();
  capacity_ = 0;
  max_col_ = 0;
  max_row_ = 0;
  exists_ = false;
  Touch();
}

std::uint8_t ByteGrid::Get(std::int32_t col, std::int32_t row) const {
  if (!InRange(col, row)) ThrowRunError(ErrorNumber::IndexOutOfRange);
  return data_[Offset(col, row)];
}

void ByteGrid::Set(std::int32_t col, std::int32_t row, std::uint8_t value) {
  if (!InRange(col, row)) ThrowRunError(ErrorNumber::IndexOutOfRange);
  data_[Offset(col, row)] = value;
  Touch();
}

}  // namespace vorlent
