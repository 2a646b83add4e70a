// SPDX-License-Identifier: MIT
// The kinds of the JSON records: the schema lists exactly the names the
// records take from the table of facts.
#include "fact_names.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The strings of the first "enum" after the first "kind" after where, in
// the schema's text; none if there is no such list.
std::vector<std::string> enum_after(const std::string& schema, const std::string& where)
{
    const std::size_t at = schema.find(where);
    const std::size_t kind = schema.find("\"kind\"", at);
    const std::size_t open = schema.find("\"enum\"", kind);
    const std::size_t list = schema.find('[', open);
    const std::size_t close = schema.find(']', list);
    std::vector<std::string> names;
    if (at == std::string::npos || kind == std::string::npos || open == std::string::npos ||
        list == std::string::npos || close == std::string::npos) {
        return names;
    }
    for (std::size_t quote = schema.find('"', list); quote < close; quote = schema.find('"', quote + 1)) {
        const std::size_t end = schema.find('"', quote + 1);
        names.push_back(schema.substr(quote + 1, end - quote - 1));
        quote = end;
    }
    return names;
}

TEST(RecordKinds, TheSchemaListsEveryKindOfTheTableAndNothingElse)
{
    const std::string schema = read_text(std::string(GRID_SOURCE_DIR) + "/docs/records.schema.json");
    ASSERT_FALSE(schema.empty());
    const std::vector<std::string> listed = enum_after(schema, "\"line_record\"");
    const std::set<std::string> in_schema(listed.begin(), listed.end());
    EXPECT_EQ(in_schema.size(), listed.size()) << "a kind the schema lists twice";
    std::set<std::string> in_table;
    for (const FactName& fact : fact_names) {
        EXPECT_TRUE(in_table.emplace(fact.name).second) << fact.name << ": a name two facts share";
    }
    EXPECT_EQ(in_schema, in_table);
}

} // namespace
