#pragma once
// The row of blocks being assembled into a new condition: what each block reads, the colour of
// its kind, the texts around the row, and reordering.
#include "strategy/model/condition_token.h"

#include <QColor>
#include <QList>
#include <QString>

namespace tavo {

// The text of a block: 异动:<tag names> for YdTags, 30天倍量>=2次 for DvHistory, else the
// label as stored; an indicator looking back adds [T-n].
QString selectedBlockLabel(const ConditionToken& token);

// The colour that marks a block's kind; indicators take the editor's accent.
QColor blockKindColor(TokenType type, const QColor& accent);

// "已选积木 (n) · 长按可拖动调整位置", or the prompt of an empty row.
QString assembledBlocksHeading(int count);
// "确认添加此条件 (n 个组件)", or "请先点选上方积木组件" with no blocks.
QString assembleConfirmText(int count);

// Moves the block at from onto the place of the block at to: removed first, then inserted at
// to's index as it was before the removal (A B C D, 0 onto 2: B C A D; 3 onto 1: A D B C).
// False, and nothing moved, for the same index or an index outside the row.
bool moveBlock(QList<ConditionToken>& blocks, int from, int to);

} // namespace tavo
