#pragma once

#include "server/Router.h"

namespace server {

// What players do with a level they play: like and unlike, report, comments, finish times and the
// world average, the finish-time sync, and help requests.
class PlayHandlers {
public:
    static constexpr int kReportsForReview = 3;
    static constexpr int kCommentLimit = 200; // characters
    static constexpr int kCommentsListed = 200;
    static constexpr int kSyncBatch = 5000;
    static constexpr int64_t kMaxSeconds = 7 * 24 * 3600;

    static void addRoutes(Router& router);
};

} // namespace server
