#pragma once
// A vertex of a shell. Made only by G3Shell::AddVertex and owned by that shell; deleted with it
// or by G3Shell::RemoveVertex.

#include "Polykern/G3Point.h"

class G3Shell;

class G3Vertex : public G3Point {
public:
    ~G3Vertex() override;

    // The shell that owns this vertex.
    G3Shell* GetShell() const { return shell_; }
    // Position in the shell's vertex collection.
    int GetPosition() const { return position_; }
    // The flags given to AddVertex; kept for the caller, not interpreted.
    unsigned GetFlags() const { return flags_; }

private:
    friend class G3Shell;
    G3Vertex(G3Shell* shell, double x, double y, double z, unsigned flags);

    G3Shell* shell_;
    int position_ = -1;
    unsigned flags_;
};
