#ifndef KURVALINA_TESTS_FAKE_TMUX_H
#define KURVALINA_TESTS_FAKE_TMUX_H

#include <filesystem>
#include <string>

namespace kurvalina {

// A `tmux` of the test's own, first on PATH for the life of the object, with TMUX set as tmux
// sets it in a pane (or unset, for a program not under tmux). Both are put back at the end.
class FakeTmux {
  public:
    explicit FakeTmux(bool inPane = true);
    ~FakeTmux();
    FakeTmux(const FakeTmux&) = delete;
    FakeTmux& operator=(const FakeTmux&) = delete;

    // The command's shell script, run for every call of `tmux`.
    void Script(const std::string& body) const;
    // A folder of the test's own, removed at the end.
    const std::filesystem::path& Dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::string oldPath_;
};

} // namespace kurvalina

#endif
