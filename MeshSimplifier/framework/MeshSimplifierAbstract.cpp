#include "framework/MeshSimplifierAbstract.h"

namespace MO {

bool MeshSimplifierAbstract::CommandsBase::OnStep()
{
    return true;
}

MeshSimplifierAbstract::MeshSimplifierAbstract(CommandsBase* newCommands) : commands(nullptr)
{
    AssignCommands(newCommands);
}

MeshSimplifierAbstract::~MeshSimplifierAbstract()
{
    if (commands) {
        delete commands;
        commands = nullptr;
    }
}

MeshSimplifierAbstract::CommandsBase* MeshSimplifierAbstract::Commands()
{
    return commands;
}

void MeshSimplifierAbstract::AssignCommands(CommandsBase* newCommands)
{
    // Qualified calls: this runs from the constructor too, where a derived override must not be
    // reached.
    CommandsBase* current = MeshSimplifierAbstract::Commands();
    if (current && current != newCommands)
        delete current;
    commands = newCommands;
}

}  // namespace MO
