#pragma once

#include "cli/CliContext.h"

// import-legacy CARTELLA [--infobase PATH|URI] [--replace] [--station FILE]
int cmdImportLegacy(CliContext& ctx);
// export-legacy CARTELLA
int cmdExportLegacy(CliContext& ctx);
