#pragma once
// The host's progress interface. The host implements it and passes it to QSlimSimplifierAdapter
// (or null); the library neither creates nor deletes it. All calls come on the caller's thread,
// in this order: BeforeUpdate, AfterTriangulate, BeforeSimplify, any number of Step,
// AfterSimplify, then BeforeBuild and AfterBuild when a result surface is built.

class SimplifierProgress {
public:
    virtual void BeforeUpdate() = 0;
    virtual void AfterTriangulate() = 0;
    // The mesh's triangle count and the target actually used.
    virtual void BeforeSimplify(int triangleCount, int target) = 0;
    // Once per iteration of the simplifier's loop, with the current triangle count (always above
    // the target). Return false to stop: the run then ends normally with what it reached.
    virtual bool Step(int triangleCount) = 0;
    virtual void AfterSimplify() = 0;
    virtual void BeforeBuild() = 0;
    virtual void AfterBuild() = 0;
    // Declared last so that the seven operations keep their places in the virtual table.
    virtual ~SimplifierProgress() = default;
};
