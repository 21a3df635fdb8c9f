#pragma once
// The two implementations behind CreateWorkbookWriter.
#include <memory>
#include <string>

#include "export/workbook_writer.h"

namespace varno {

std::unique_ptr<WorkbookWriter> NewXlsWriter(const std::string& path);
std::unique_ptr<WorkbookWriter> NewXlsxWriter(const std::string& path);

}  // namespace varno
