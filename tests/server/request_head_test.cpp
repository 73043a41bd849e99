/*
 * Tests request-head handling. headEnd finds where the head stops. checkHead decides whether a
 * head gives exactly one reading of the body length within a byte limit, and names the problem
 * when it does not. statusOf maps those problems to HTTP status codes.
 */
#include "server/request_head.h"

#include <gtest/gtest.h>

namespace prodex::server {
namespace {

// headEnd returns the offset just past the blank line, and 0 while no full blank line has arrived.
// Worked: "GET / HTTP/1.1\r\n" is 16 bytes, "Host: x\r\n" is 9 and "\r\n" is 2, giving 27. With
// bare newlines it is 15 + 8 + 1 = 24.
TEST(RequestHead, EndsAtTheBlankLine) {
  EXPECT_EQ(headEnd("GET / HTTP/1.1\r\nHost: x\r\n"), 0u);
  EXPECT_EQ(headEnd("GET / HTTP/1.1\r\nHost: x\r\n\r"), 0u);
  EXPECT_EQ(headEnd("GET / HTTP/1.1\r\nHost: x\r\n\r\nbody"), 27u);
  EXPECT_EQ(headEnd("GET / HTTP/1.1\nHost: x\n\nbody"), 24u);
}

// A length equal to the limit (1000) is accepted and 1001 is TooLarge. A 23-digit length is also
// TooLarge rather than an overflow, and leading zeros before 1000 still read as 1000.
TEST(RequestHead, OneReadingOfTheBody) {
  const std::uint64_t limit = 1000;
  const struct {
    const char* what;
    std::string head;
    HeadProblem problem;
  } cases[] = {
      {"no body", "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", HeadProblem::None},
      {"a length", "POST / HTTP/1.1\r\nContent-Length: 1000\r\n\r\n", HeadProblem::None},
      {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n", HeadProblem::None},
      {"a length with blanks", "POST / HTTP/1.1\r\nContent-Length:  12 \r\n\r\n", HeadProblem::None},
      {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\n", HeadProblem::Ambiguous},
      {"two equal lengths", "POST / HTTP/1.1\r\nContent-Length: 5\r\ncontent-LENGTH: 5\r\n\r\n",
       HeadProblem::Ambiguous},
      {"a list of lengths", "POST / HTTP/1.1\r\nContent-Length: 5, 5\r\n\r\n", HeadProblem::Ambiguous},
      {"a signed length", "POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\n", HeadProblem::Ambiguous},
      {"an empty length", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", HeadProblem::Ambiguous},
      {"length and chunked", "POST / HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
       HeadProblem::Ambiguous},
      {"chunked and length", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n",
       HeadProblem::Ambiguous},
      {"chunked twice", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
       HeadProblem::Ambiguous},
      {"another coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", HeadProblem::Ambiguous},
      {"a folded header", "POST / HTTP/1.1\r\nX-A: 1\r\n Content-Length: 5\r\n\r\n", HeadProblem::Malformed},
      {"a folded value", "POST / HTTP/1.1\r\nX-A: 1\r\n\tcontinued\r\n\r\n", HeadProblem::Malformed},
      {"a blank before the colon", "POST / HTTP/1.1\r\nContent-Length : 5\r\n\r\n", HeadProblem::Malformed},
      {"no colon", "POST / HTTP/1.1\r\nContent-Length 5\r\n\r\n", HeadProblem::Malformed},
      {"no request line", "\r\n\r\n", HeadProblem::Malformed},
      {"one past the limit", "POST / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", HeadProblem::TooLarge},
      {"10^23", "POST / HTTP/1.1\r\nContent-Length: 100000000000000000000000\r\n\r\n", HeadProblem::TooLarge},
      {"leading zeros", "POST / HTTP/1.1\r\nContent-Length: 0000000000000000000000001000\r\n\r\n", HeadProblem::None},
  };
  // Duplicate lengths, even equal ones in another letter case, count as Ambiguous. So do lists,
  // signs, empty values, a length together with chunked in either order, or any coding besides a
  // single chunked. Folded lines and blanks before the colon count as Malformed.
  for (const auto& c : cases) {
    const auto r = checkHead(c.head, limit);
    // r.detail is printed to show why checkHead chose the problem it did.
    EXPECT_EQ(r.problem, c.problem) << c.what << ": " << r.detail;
  }
  // A too-large body maps to 413 and an ambiguous head to 400.
  EXPECT_EQ(statusOf(HeadProblem::TooLarge), 413);
  EXPECT_EQ(statusOf(HeadProblem::Ambiguous), 400);
}

}  // namespace
}  // namespace prodex::server
