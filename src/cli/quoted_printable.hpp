#pragma once
// Quoted-printable (RFC 2045) as vCard 2.1 values use it: "=XX" is the
// byte of those two hex digits. The soft line breaks ("=" at a line's end)
// are the vCard reader's, which joins the lines first. An "=" that starts
// no such pair is itself, as the writers that leave it unencoded mean it.

#include <string>
#include <string_view>

namespace tabulon::cli {

std::string DecodeQuotedPrintable(std::string_view encoded);

}  // namespace tabulon::cli
