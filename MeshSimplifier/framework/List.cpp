/*
 * Keeps an intrusive doubly linked list's first, last and count in step as nodes are linked and
 * unlinked at either end. Remove passes each unlinked node to the optional hook before any
 * deletion. CheckInvariants walks the links to confirm they still agree.
 */
#include "framework/List.h"

#include "framework/ListCommands.h"

namespace MO {

List::Node::~Node()
{
    prev = nullptr;
    next = nullptr;
}

ListCommandsBase::~ListCommandsBase()
{
    delete data;
    data = nullptr;
}

void ListCommandsBase::OnRemove(List::Node* /*node*/)
{
}

List::~List()
{
    Clear(true);
    delete commands;
    commands = nullptr;
}

void List::Append(Node* node)
{
    if (last) {
        node->prev = last;
        last->next = node;
        // Clearing next matters because a node taken out by Remove keeps its stale links.
        node->next = nullptr;
        last = node;
    } else {
        node->prev = nullptr;
        node->next = nullptr;
        first = node;
        last = node;
    }
    ++count;
}

void List::Prepend(Node* node)
{
    if (first) {
        node->next = first;
        first->prev = node;
        node->prev = nullptr;
    } else {
        node->prev = nullptr;
        node->next = nullptr;
        last = node;
    }
    first = node;
    ++count;
}

void List::Remove(Node* node, bool deleteNode)
{
    // A null prev marks the head, so first moves to the successor; removing the only node leaves
    // both first and last null.
    if (node->prev)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        last = node->prev;

    if (commands)
        commands->OnRemove(node);
    if (deleteNode)
        delete node;
    --count;
}

void List::Clear(bool deleteNodes)
{
    if (!first)
        return;
    if (deleteNodes) {
        Node* node = first;
        while (node) {
            // next is read before delete, since the node's destructor nulls its links.
            Node* next = node->next;
            delete node;
            node = next;
        }
    }
    first = nullptr;
    last = nullptr;
    count = 0;
}

bool List::CheckInvariants() const
{
    if ((first == nullptr) != (last == nullptr))
        return false;
    if (first && first->prev)
        return false;
    if (last && last->next)
        return false;
    std::int64_t seen = 0;
    const Node* previous = nullptr;
    for (const Node* node = first; node; node = node->next) {
        if (node->prev != previous)
            return false;
        previous = node;
        // Bounding the walk by count stops it on a cycle: with count 3, a fourth node returns
        // false instead of looping forever.
        if (++seen > count)
            return false;
    }
    // A walk that ends before reaching last, or a count larger than the nodes seen, fails here.
    return previous == last && seen == count;
}

}  // namespace MO
