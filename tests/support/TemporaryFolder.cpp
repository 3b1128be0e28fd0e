/*
 * Makes a randomly named folder for its object's lifetime and removes the whole tree in the
 * destructor.
 */
#include "TemporaryFolder.h"

#include <filesystem>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TTemporaryFolder::TTemporaryFolder(const std::string& Prefix) {
    std::random_device Seed;
    std::mt19937_64 Random(Seed());
    const fs::path Base = fs::temp_directory_path();
    // A name nobody has taken: create_directory makes it only where nothing is there.
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        const fs::path Candidate = Base / (Prefix + "-" + std::to_string(Random() % 1000000000));
        // False where the folder exists already, which leads to the next name; other errors throw
        // at once.
        if (fs::create_directory(Candidate)) {
            fs::permissions(Candidate, fs::perms::owner_all);
            FPath = Candidate.string();
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made in " + Base.string());
}

TTemporaryFolder::~TTemporaryFolder() {
    std::error_code Ignored;
    // The error_code form reports a failed removal without throwing from the destructor.
    fs::remove_all(FPath, Ignored);
}
