#pragma once
// An xcb reply (or error) owned: xcb hands each one over to be freed with free(), which its
// owner does however the function that asked for it ends.
#include <cstdlib>
#include <memory>

struct XcbFree
{
    void operator()(void* reply) const { std::free(reply); }
};

template <typename Reply> using XcbReply = std::unique_ptr<Reply, XcbFree>;
