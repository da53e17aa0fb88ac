// What the update query looks like on the wire, for every test that serves it.
#pragma once

#include <gtest/gtest.h>

#include <string>

// The update query as the server saw it: path, query and the two headers.
inline void ExpectUpdateQuery(const std::string& log) {
    EXPECT_NE(log.find("GET /updates.php?product=quillane&version=2.1 HTTP/1.1\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Accept: text/html, */*\n"), std::string::npos) << log;
    EXPECT_NE(log.find("User-Agent: Mozilla/3.0 (compatible; Indy Library)\n"), std::string::npos)
        << log;
}
