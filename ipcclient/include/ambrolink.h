// ambrolink: the TAPPC_ transport that carries application-manager packets over local stream connections.
#pragma once
#include <cstddef>

#define AMBROLINK_API __attribute__((visibility("default")))

extern "C" {
// Opens the process's main channel and introduces the process; the manager's
// answer (1 registered), or -1.
AMBROLINK_API int TAPPC_Connect(const char* appId);
// Opens one more channel with the same hello; its descriptor when the answer
// is 1, another answer as it is, -1 on failure. `reserved` must be null.
AMBROLINK_API int TAPPC_ConnectEx(const char* appId, void* reserved);
// Says goodbye on the main channel and releases it; 1, or -1 when not connected.
AMBROLINK_API int TAPPC_Disconnect(void);
// Says goodbye on an extra channel and closes it; 1.
AMBROLINK_API int TAPPC_DisconnectEx(int fd, void* reserved);

// Reserves a packet of `length` payload bytes in the shared request buffer;
// the packet, with the payload's address stored through `payload`, or null.
AMBROLINK_API void* TAPPC_tpacket_alloc(int category, int code, int reserved16, int type, int reserved32,
                                        int length, void** payload);
// Writes every pending packet to the main channel (or to `fd`); 0 or -1.
AMBROLINK_API int TAPPC_SendMessage(void);
AMBROLINK_API int TAPPC_SendMessageEx(int fd);

// Reads one reply of the given category and code into `buffer`, which holds
// `capacity` bytes: the payload length, or -1 for a failed read, another
// category or code, or a payload larger than the buffer (which is then skipped
// so the channel stays positioned at the next packet).
AMBROLINK_API int TAPPC_tpacket_readTypedExtraData(int category, int code, void* buffer, int capacity);
AMBROLINK_API int TAPPC_tpacket_readTypedExtraDataEx(int category, int code, void* buffer, int fd, int capacity);

// The main channel's descriptor, -1 when not connected.
AMBROLINK_API int TAPPC_getFD(void);
}

namespace appmgr {
struct PacketHeader;
}

// Reads for the library's own readers of channels on which the manager also
// writes unasked packets.
namespace ambrolink {

// Reads exactly `size` bytes, retrying interrupted and would-block reads; 0,
// or -1 on another error or the end of the stream.
AMBROLINK_API int readAll(int fd, void* data, size_t size);
// Reads one packet header: 0, or -1 when the read fails or the header
// announces more than the protocol allows (then nothing after it can be
// trusted to be a header either).
AMBROLINK_API int readHeader(int fd, appmgr::PacketHeader& header);

}  // namespace ambrolink
