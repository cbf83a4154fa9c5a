#pragma once
// The role through which a shell answers for extended data as a whole. This stand-in keeps no
// shell-wide data; the class exists so that a shell is one (G3Shell derives from it).

class G3ShellExDataProvider {
public:
    G3ShellExDataProvider() = default;
    virtual ~G3ShellExDataProvider();
    G3ShellExDataProvider(const G3ShellExDataProvider&) = delete;
    G3ShellExDataProvider& operator=(const G3ShellExDataProvider&) = delete;
};
