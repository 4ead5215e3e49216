// The answers' JSON text is byte for byte what the library writes.
#include <gtest/gtest.h>

#include "framework/web/json_text.h"

namespace fw::web {
namespace {

// The plain dump call is the yardstick here, so the cases gather what a hand-written serializer
// could get wrong: number extremes, escapes, control bytes, invalid or truncated UTF-8 and nested
// keys.
TEST(JsonText, SameBytesAsTheLibrary) {
    const Json casos[] = {
        nullptr,
        true,
        Json::array(),
        Json::object(),
        -42,
        uint64_t{18446744073709551615u},
        3.25,
        1e-7,
        "",
        "BAR DO ZÉ",
        "aspas \" e \\ barra",
        "linha\r\nnova\tcom\x01controle\x7f",
        std::string("inválido \xC3\x28 e \xFF fim"),
        std::string("corte no fim \xE2\x82"),
        "emoji \xF0\x9F\x98\x80",
        {{"op", "set"}, {"id", 7}, {"props", {{"Rows", {{"1", "A"}, {"2", "Ç"}}}, {"Row", -1}}}},
        {{"chave \"com\" aspas", {1.5, nullptr, false, "x"}}, {"ç", Json::array()}},
    };
    // The replace handler matters, since the strict default throws on invalid UTF-8. The failure
    // message escapes to ASCII to stay printable.
    for (const Json& j : casos)
        EXPECT_EQ(JsonText(j), j.dump(-1, ' ', false, Json::error_handler_t::replace)) << j.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace
}  // namespace fw::web
