// SPDX-License-Identifier: Apache-2.0
#include "bridge/recipes.h"

#include "bridge/configpath.h"
#include "link/parameterfile.h"

#include <filesystem>

namespace {

// Takes the recipe folder from the configuration and loads numbered parameter files from it.
// Section accepts a folder only if it exists when the configuration is read, and stores it in
// RecipesConfig; LoadRecipe then opens the file anew on each call. An empty folder means recipes
// are off, and LoadRecipe refuses.
class Section : public IniSection {
public:
    Section(RecipesConfig& out, const std::string& configFile) : r_(out), file_(configFile) {}

    bool key(const std::string& key, const std::string& value, int, std::string& reason) override {
        if (key != "folder") {
            reason = "unknown key '" + key + "' in [recipes]";
            return false;
        }
        const std::string path = ResolveBesideConfig(value, file_);
        if (!std::filesystem::is_directory(path)) {
            reason = "folder: no such folder " + path;
            return false;
        }
        r_.folder = path;
        return true;
    }

    // A section without a folder key is accepted and leaves the folder as it was.
    bool end(int&, std::string&) override { return true; }

private:
    // The caller's object, which must outlive this handler.
    RecipesConfig& r_;
    std::string file_;
};

} // namespace

std::unique_ptr<IniSection> RecipesSectionHandler(RecipesConfig& out, const std::string& configFile) {
    return std::make_unique<Section>(out, configFile);
}

bool LoadRecipe(const RecipesConfig& recipes, int n, ImageWords& image, std::string& error) {
    if (recipes.folder.empty()) {
        error = "no recipe folder: [recipes] folder = DIR";
        return false;
    }
    if (n < kFirstRecipe || n > kLastRecipe) {
        error = "recipe " + std::to_string(n) + ": recipes are numbered " + std::to_string(kFirstRecipe) +
                " to " + std::to_string(kLastRecipe);
        return false;
    }
    // Recipe 12 is 12.dat; a file named 012.dat is not found.
    const std::string path = (std::filesystem::path(recipes.folder) / (std::to_string(n) + ".dat")).string();
    if (!std::filesystem::is_regular_file(path)) {
        error = "recipe " + std::to_string(n) + ": no file " + path;
        return false;
    }
    // Loaded into a local array first, so that image keeps its old set when the file turns out
    // bad.
    std::uint16_t words[parameterfile::kWords];
    const parameterfile::Result r = parameterfile::Load(path, words);
    if (!r.ok) {
        error = "recipe " + std::to_string(n) + ": " + r.error;
        return false;
    }
    std::copy(std::begin(words), std::end(words), image.begin());
    return true;
}
