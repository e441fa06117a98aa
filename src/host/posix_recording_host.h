#pragma once

#include "host/file_chunk_reader.h"
#include "host/posix_folder_reader.h"
#include "host/posix_local_zone.h"
#include "tools/recordings/import_hosts.h"

namespace velotrak {

// The import's host: recordings and folders of the file system, the zone
// that TZ names, the process's standard error.
class PosixRecordingHost final : public RecordingHost {
 public:
  ChunkReader& recordings() override { return recordings_; }
  FolderReader& folders() override { return folders_; }
  const LocalZone& zone() const override { return zone_; }
  bool error_is_terminal() const override;
  double now() const override;

 private:
  FileChunkReader recordings_;
  PosixFolderReader folders_;
  PosixLocalZone zone_;
};

}  // namespace velotrak
