/*
 * Feeds JSON texts to the content reader and to nlohmann's parser and requires the same outcome
 * from both. Accepted texts must give equal dumps and leave the problem list empty. Refused ones
 * must give no document and exactly one problem, carrying the file name and the library's own
 * wording. Nesting depth is the exception, with a limit and message of the reader's own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/internal.h"

using tb::content::Problem;
using tb::content::detail::parse;

// Content files are read by a reader of its own that hands the rest to the full parser: either
// way the document must be the full parser's, number kinds included (dump tells 1 from 1.0).
TEST(ContentParse, DocumentsAreTheFullParsersToTheNumberKind) {
  // Exactly at the limit: 128 open arrays still parse, while the last test refuses 129.
  const std::string deepest = std::string(128, '[') + std::string(128, ']');
  const std::vector<std::string> texts = {
      R"({"u": 1, "i": -2, "zero": 0, "minus_zero": -0, "f": 1.5, "e": 1e3, "E": 2.5E-3, "tenth": 0.1,
          "u64": 18446744073709551615, "past_u64": 18446744073709551616,
          "i64": -9223372036854775808, "past_i64": -9223372036854775809, "tiny": 5e-324})",
      R"(["tab\tx", "q\"\\\/", "\b\f\n\r", ""])",
      R"(["\u00e9\ud83d\ude00", "é"])",
      " \n\t[ 1 ,2\r\n, {\"a\" : [ [], {}, [{\"b\": null}] ], \"t\": true, \"f\": false} ]  ",
      R"({"a": 1, "a": 2})",
      R"("top")",
      deepest,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    std::vector<Problem> problems;
    const auto doc = parse(text, "t.json", problems);
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(doc->dump(), nlohmann::json::parse(text).dump());
  }
}

TEST(ContentParse, RefusalsAreWordedByTheFullParser) {
  const std::vector<std::string> texts = {
      "", "{\"a\": 1,}", "[1 2]", "{\"a\" 1}", "tru", "\"abc", "01", "1.", "-", "[1e999]", "{} x",
      "[\"\x01\"]", "[\"\xff\"]", R"(["\q"])", R"(["\u12"])", "{\"name\": "};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string expected;
    try {
      const auto taken = nlohmann::json::parse(text);
      FAIL() << "the full parser takes it as " << taken.dump();
    } catch (const nlohmann::json::exception& e) {
      // Catches the base exception because [1e999] raises out_of_range, not parse_error.
      expected = e.what();
      // Drops the library's bracketed id: "[json.exception.parse_error.101] parse error..."
      // becomes "malformed JSON: parse error...".
      expected = "malformed JSON: " + expected.substr(expected.find("] ") + 2);
    }
    std::vector<Problem> problems;
    EXPECT_FALSE(parse(text, "t.json", problems).has_value());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, "t.json");
    EXPECT_EQ(problems[0].message, expected);
  }
  std::vector<Problem> problems;
  EXPECT_FALSE(parse(std::string(129, '[') + std::string(129, ']'), "t.json", problems).has_value());
  ASSERT_EQ(problems.size(), 1u);
  // Offsets count from zero: the allowed brackets fill bytes 0 to 127, so the 129th sits at byte
  // 128.
  EXPECT_EQ(problems[0].message, "nesting deeper than 128 levels at byte 128");
}
