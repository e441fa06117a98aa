#include "data/ride_file.h"
// STUB
namespace velotrak {
RideFile::~RideFile() {}
void RideFile::open_file(std::string_view, OpenMode) {}
void RideFile::close_file() {}
bool RideFile::is_open() const { return false; }
bool RideFile::at_end() { return true; }
void RideFile::write_record(const RideRecord&) {}
RideRecord RideFile::read_record() { return {}; }
std::string RideFile::read_line() { return {}; }
}  // namespace velotrak
