#include "tests/server/PostgresCluster.h"

#include <gtest/gtest.h>

namespace {

// Stops the shared PostgreSQL cluster, if a test started one, when the suite ends.
class ClusterEnvironment : public testing::Environment {
public:
    void TearDown() override { servertest::PostgresCluster::shared().stop(); }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ClusterEnvironment);
    return RUN_ALL_TESTS();
}
