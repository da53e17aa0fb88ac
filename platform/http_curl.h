// The libcurl backend of the HTTP client: https with certificate and host-name
// verification, no proxy, no cookies kept between requests.
#pragma once

#include <memory>

#include "services/httpclient.h"

std::unique_ptr<IHttpClient> CreateCurlHttpClient(const THttpOptions& options = {});
