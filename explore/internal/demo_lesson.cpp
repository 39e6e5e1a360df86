// The demonstration's guided tour, written as a lesson (docs/lessons.md):
// the demonstration's own fill, then its first rotation, its print, its
// reads, its pops and a discard at each end, each asked about before it
// runs.

#include "explore/lesson.h"

namespace explore {

// Returns one string literal, so the view stays valid for the whole program. The commands run on
// one deque from top to bottom, and the prose and questions rely on the state the earlier ones
// leave, so changing a push or pop count means reworking what follows. The fills give 15 + 1 + 7 +
// 6 + 7 = 36 elements in five blocks, with head_pos 5 and tail_pos 0. Position 26 is then row slot
// 31, which is block 3, slot 1. Block 0 holds five elements, so pop_front 4 leaves one for the
// next pop_front to discard the block, and pop_back empties the last block, which holds only 25.
std::string_view demonstration_lesson() {
  return R"(## Blocks of ten
# The deque keeps its elements in blocks of ten slots. Four counters say
# where they are: len, num_blocks, head_pos (the first element's slot in the
# first block) and tail_pos (the last element's slot in the last block).
# The demonstration starts with fifteen elements from the back: block 0 and
# half of block 1.
push_back 0..14
## The first rotation
# head_pos is 0: there is no free slot before the first element, so
# push_front adds a block before the first. The list links it in and the
# ring takes the pointer slot before start, but a queue can only add at its
# back.
#? blocks_added all
#? block_copies queue 0 2 4 6: How many block copies does the queue store make to put its new block first?
#? head_pos all: Which slot of the new first block does the element take (head_pos after the step)?
push_front -8
# The rest of the demonstration's fill: 36 elements in five blocks.
push_front -7..-1
push_back 20..25
push_front -20..-14
## The print's copies
# The queue store's printer reads every element through operator[], and
# reaching any block but the first rotates all five blocks out and back.
#? block_copies queue 0 36 310 360: How many block copies does the queue store make to print its 36 elements?
print
## Reading a position
# Position p is at row slot p + head_pos: block row_slot / 10, slot
# row_slot % 10. Each store then reaches that block in its own way.
#? block list: Which block holds position 26?
#? slot list: Which slot of that block?
#? blocks_walked list 0 1 3 4: How many links does the list walk to reach it?
#? block_copies queue
#? pointer_slot ring
get 26
# The first block is where every store starts.
#? block_copies queue 0 2 10: And to read position 0, how many block copies does the queue make?
get 0
## The pops
# pop_front takes the first element out; when the first block empties, it
# is discarded. Four pops leave one element in block 0.
pop_front 4
#? value all: What does this pop_front take out?
#? blocks_discarded all
#? block_copies queue 0 2 8 10: A queue removes at its front. How many block copies does it make to discard its first block?
pop_front
## A discard at the back
# tail_pos is 0: the last block holds one element, and popping it discards
# the block. A queue cannot remove at its back: it rotates the blocks before
# the last out and back.
#? value list
#? blocks_discarded all
#? block_copies queue 0 2 6 8
pop_back
)";
}

}  // namespace explore
