/*
 * Writes a neutral set of rating data files from the standard group table, each through a
 * temporary file that is renamed into place only once it is fully written.
 */
#include "rating/rating_data_writer.h"

#include "rating/standard_groups.h"

#include <boost/filesystem.hpp>

#include <fstream>
#include <stdexcept>

namespace zuk::rating {

namespace {

template <class Write>
void writeFileAtomically(const std::string& path, Write&& write) {
  // The temporary sits beside the target, so the rename stays within one directory.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream os(temporary, std::ios::trunc);
    if (os) write(os);
    // A failed open skips the write and ends up here as well, so the partial temporary is removed
    // before throwing.
    if (!os || !os.flush()) {
      os.close();
      boost::system::error_code ignored;
      boost::filesystem::remove(temporary, ignored);
      throw std::runtime_error("rating data: cannot write " + path);
    }
  }
  boost::system::error_code error;
  boost::filesystem::rename(temporary, path, error);
  if (error) {
    boost::filesystem::remove(temporary, error);
    throw std::runtime_error("rating data: cannot write " + path);
  }
}

}  // namespace

void writeNeutralRatingData(const std::string& directory) {
  boost::system::error_code error;
  boost::filesystem::create_directories(directory, error);
  if (error) throw std::runtime_error("rating data: cannot create " + directory + ": " + error.message());
  for (const StandardGroupRow& row : standardGroupTable()) {
    writeFileAtomically(directory + "/" + row.name + ".txt", [&](std::ostream& os) {
      for (int i = 0; i < row.featureCount; ++i) os << "1\n";
    });
  }
  // Written last, after every weight file, with the same default record for each group in table
  // order.
  writeFileAtomically(directory + "/statistics.txt", [](std::ostream& os) {
    for (const StandardGroupRow& row : standardGroupTable()) os << row.name << " 0 100 0 0 1\n";
  });
}

}  // namespace zuk::rating
