// Parameter-block descriptor bookkeeping of a class descriptor.
#include "host/class_desc.h"

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(BlockId id) const {
  for (ParamBlockDesc2* d : blockDescs_)
    if (d->ID() == id) return d;
  return nullptr;
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
  for (ParamBlockDesc2* d : blockDescs_)
    if (d->Flags() & kBlockAutoConstruct) owner->ReplaceReference(d->RefNo(), new IParamBlock2(d));
}
