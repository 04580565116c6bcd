#pragma once

// Streams, text codecs, XML documents, resource packs and the HTTP client.
#include "io/zp_encoding.h"
#include "io/zp_hexa_stream.h"
#include "io/zp_http_stream.h"
#include "io/zp_md5_stream.h"
#include "io/zp_resource_library.h"
#include "io/zp_socket_stream.h"
#include "io/zp_stream.h"
#include "io/zp_tokenizer.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_parser.h"
#include "io/zp_zlib_stream.h"
