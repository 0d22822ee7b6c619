// The open-air milk factory with a bucket: the player walks beside the cow with a bucket
// in his right hand, milks it on the way out and empties the bucket at the centre. One
// step lasts `duration` + 2 s; the bucket is hidden between steps.
#pragma once

#include "farm/hand_worked_factory.h"
#include "platform/render/render.h"

namespace hl {

class MilkFactoryBucket : public HandWorkedFactory {
 public:
  Ref<Transform> bucket;
  Ref<ParticleSystem> effect;  // goes with the cow and plays while it walks out

  static void Reflect(Fields<MilkFactoryBucket>& f);

  Sequence StartStep() override;

 protected:
  void Awake() override;

 private:
  void TakeBucket(float d);
  void PutBucketBack();
};

}  // namespace hl
