"""The block's own warning when its running counter would pass 2^32 - 1
samples: a BlockWarning with the block's text and step, and the run goes on
from restarted statistics. Frames of 2^22 rows reach the limit at step 1024."""

import numpy as np
import pytest

import plenvask

ROWS = 1 << 22


def test_counter_overflow_warns_with_the_blocks_text_and_step():
    x = np.ones((ROWS, 1))
    with plenvask.Block(running=True, frames=True, dims=(ROWS, 1)) as block:
        for _ in range(1023):
            block.step(x)
        with pytest.warns(plenvask.BlockWarning) as caught:
            block.step(x)
    assert [(w.message.step, w.message.text) for w in caught] == [
        (1024, "Running mode overflowed its internal counter while operating.  "
         "This counter was reset.")]
    assert caught[0].filename == __file__
