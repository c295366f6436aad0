#include "graphs/Nodes.h"

void NodeBase::AddSuccessor(int32_t NewSuccessor, int16_t nAgent) {
    successors_.Add(NewSuccessor, QString::number(nAgent));
}

void NodeBase::AddPredecessor(int32_t NewPredecessor, int16_t nAgent) {
    predecessors_.Add(NewPredecessor, QString::number(nAgent));
}

KindNode::KindNode(const char* traceName) : base_(std::make_unique<NodeBase>()), traceName_(traceName) {
    TracePrint('I', traceName_);
}

KindNode::~KindNode() {
    base_.reset();
    TracePrint('T', traceName_);
}
