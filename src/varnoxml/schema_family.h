#pragma once
// The schema families of Varno XML: the four schema versions a document can
// name, with "1.0.1.0" and "1.0.1.1" handled alike. The family is decided once,
// when the header reader reads the version (DocumentHeader::Family); everything
// that depends on the version asks the family.
#include <optional>
#include <string_view>

namespace varno {

enum class SchemaFamily { V1000, V1010, V2000 };

// The family of a schema version text: "1.0.0.0" V1000, "1.0.1.0" and "1.0.1.1"
// V1010, "2.0.0.0" V2000; none for any other text.
std::optional<SchemaFamily> FamilyOfVersion(std::string_view schemaVersion);

}  // namespace varno
