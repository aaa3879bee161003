// A two-dimensional byte grid with index ranges 0..cols x 0..rows, which may
// be absent. Used for the tile map and for the route tracer's wave grids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "world/column_major.h"
#include "world/int16.h"

namespace vorlent {

namespace byte_grid_detail {
// One counter for all grids: a revision is never reused by another grid.
inline std::uint64_t revision_counter = 0;
}  // namespace byte_grid_detail

class ByteGrid {
 public:
  ByteGrid() = default;
  ByteGrid(const ByteGrid& other);
  ByteGrid& operator=(const ByteGrid& other);
  // A moved-from grid is absent, with a revision of its own.
  ByteGrid(ByteGrid&& other) noexcept { *this = std::move(other); }
  ByteGrid& operator=(ByteGrid&& other) noexcept;

  bool exists() const { return exists_; }
  // Highest column and row index; meaningful only while the grid exists.
  i16 max_col() const { return max_col_; }
  i16 max_row() const { return max_row_; }

  // Re-creates the grid zero-filled with ranges 0..max_col x 0..max_row.
  // A negative bound raises index out of range (9) and leaves the grid as it
  // was; an allocation that fails raises out of memory (7) and leaves no grid.
  // Storage of the same or a smaller size is reused without allocating.
  void Recreate(std::int32_t max_col, std::int32_t max_row);
  // Recreate without the zero fill: the cells hold whatever the storage held,
  // so it suits only a caller that writes every cell right after. The same
  // sizes again, as every trace of a map asks, take no call.
  void RecreateForOverwrite(std::int32_t max_col, std::int32_t max_row) {
    if (exists_ && max_col == max_col_ && max_row == max_row_) {
      Touch();
      return;
    }
    Reshape(max_col, max_row, false);
  }
  // Drops the grid: it no longer exists.
  void Clear();

  bool InRange(std::int32_t col, std::int32_t row) const {
    return exists_ && col >= 0 && col <= max_col_ && row >= 0 && row <= max_row_;
  }

  // Cell (col, row); absent grid or an index outside the ranges raises 9.
  std::uint8_t Get(std::int32_t col, std::int32_t row) const;
  void Set(std::int32_t col, std::int32_t row, std::uint8_t value);

  // Cell (col, row) or nullptr: the non-raising form for collision tests.
  const std::uint8_t* Find(std::int32_t col, std::int32_t row) const {
    return InRange(col, row) ? data_.get() + Offset(col, row) : nullptr;
  }

  // Columns are stored one after another, each from row 0 down: the cell
  // (col, row) sits at ColumnMajorIndex(col, row, stride()).
  std::size_t stride() const { return static_cast<std::size_t>(max_row_) + 1; }
  std::size_t cell_count() const { return exists_ ? stride() * (static_cast<std::size_t>(max_col_) + 1) : 0; }
  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }

  // Changes with every write and every re-creation, across all grids, so a
  // cache of data derived from a grid can tell when the grid has changed.
  std::uint64_t revision() const { return revision_; }

 private:
  std::size_t Offset(std::int32_t col, std::int32_t row) const {
    return ColumnMajorIndex(static_cast<std::size_t>(col), static_cast<std::size_t>(row), stride());
  }
  void Touch() { revision_ = ++byte_grid_detail::revision_counter; }
  void Reshape(std::int32_t max_col, std::int32_t max_row, bool zero_fill);

  struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t[], FreeDeleter> data_;
  std::size_t capacity_ = 0;
  i16 max_col_ = 0;
  i16 max_row_ = 0;
  bool exists_ = false;
  std::uint64_t revision_ = 0;
};

}  // namespace vorlent
