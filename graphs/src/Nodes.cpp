/*
 * Files numbers in a node's successor and predecessor lists under the decimal text of an agent
 * number, and traces when a node is made and destroyed.
 */
#include "graphs/Nodes.h"

void NodeBase::AddSuccessor(int32_t NewSuccessor, int16_t nAgent) {
    successors_.Add(NewSuccessor, QString::number(nAgent));
}

void NodeBase::AddPredecessor(int32_t NewPredecessor, int16_t nAgent) {
    predecessors_.Add(NewPredecessor, QString::number(nAgent));
}

KindNode::KindNode(const char* traceName) : base_(), traceName_(traceName) {
    try {
        TracePrint('I', traceName_);
    } catch (...) {
        base_.~NodeBase();
        throw;
    }
}

KindNode::~KindNode() {
    base_.~NodeBase();
    TracePrint('T', traceName_);
}
