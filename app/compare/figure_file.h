// The input of `ai_test compare`: files of `bench --json` or `sweep --json`
// lines, read into the steady per-second figures of each map.
//
// bench --json: {"second": n, "frames": f} lines, then the run's summary
// {"frames", "seconds", ..., "map": {"width", "height"}, "warmup"}. The run's
// figures after its "warmup" (1 for a summary without one: older builds
// printed the warm-up second too) belong to the map "WxH", or "PATH WxH" when
// the summary's "map" also has a "path".
// sweep --json: one object per map with "map" (its path), "width", "height"
// and the per-second "figures": [f, ...], of which the first "warmup"
// (default 0) are left out; the map is "PATH WxH". An object with an
// "error" is a map that failed and is skipped.
// Several runs of one map, in one file, pool their figures. Blank lines are
// skipped; anything else is refused with the file and line.
#pragma once

#include <string>
#include <vector>

namespace vorlent {

struct MapFigures {
  std::string key;  // "WxH" or "PATH WxH"
  std::vector<double> figures;
};

struct FigureFile {
  std::vector<MapFigures> maps;    // in the order each map first appears
  std::vector<std::string> notes;  // "PATH:LINE: ..." for each skipped map
};

// The maps of `text`, the content of the file `path`. False with "PATH:LINE:
// reason" (or "PATH: reason" for a file that holds no figures at all) in
// `error` for a malformed or empty file.
bool ParseFigureFile(const std::string& path, const std::string& text, FigureFile& out, std::string& error);

}  // namespace vorlent
