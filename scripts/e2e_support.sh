#!/usr/bin/env bash
# End to end under a virtual X server: the app on the development server as scripts/run.sh starts
# it. Signs in with the demo account, opens the support centre from the top bar's "工单与反馈",
# chooses a ticket type, fills the form, attaches two PNG files through the file dialog, submits
# (the uploads held back a little, so their progress shows) and closes the success dialog with
# "完成". A screenshot of the whole screen at every step; the development server's log must show
# both uploads and the new ticket, and its database the ticket with its two screenshots.
#   bash scripts/e2e_support.sh [screenshot folder, default /tmp/e2e-support]
# Not part of CTest. Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
e2e_name=e2e_support
out="${1:-/tmp/e2e-support}"
source "$here/scripts/e2e_lib.sh"
e2e_prepare_out
e2e_under_xvfb
e2e_scratch_home

# Two screenshots to attach, where the file dialog opens (the pictures folder).
pictures="$HOME/Pictures"
mkdir -p "$pictures"
convert -size 1280x800 gradient:'#1e3a8a-#60a5fa' -fill white -pointsize 64 -gravity center \
  -annotate 0 'chart error' "$pictures/chart_error.png"
convert -size 900x600 xc:'#f59e0b' -fill '#7c2d12' -draw 'rectangle 60,60 840,140' \
  "$pictures/order_panel.png"

e2e_start_app
e2e_main_window
shot signed_out
e2e_sign_in_demo login_filled

# The support centre dialog (540 × 740, centred) from the top bar; places below are the window's.
click $((X + 1313)) $((Y + 27))
sleep 1.5
shot support_centre

# A feature request: its type, a title and a description.
click $((X + 629)) $((Y + 218)) # 功能需求
sleep 0.5
click $((X + 689)) $((Y + 315)) # 工单标题
type_text "回测报告导出"
click $((X + 689)) $((Y + 428)) # 详细描述
type_text "希望回测结果的交易明细可以一键导出为表格。"
shot form_filled

# 上传截图 opens the file dialog in the pictures folder; both files at once.
click $((X + 480)) $((Y + 563))
sleep 2
shot file_dialog
xdotool mousemove "$cx" "$cy"
type_text '"chart_error.png" "order_panel.png"'
shot files_named
key Return
sleep 2
xdotool mousemove "$cx" "$cy"
shot screenshots_staged

# The uploads held back, so the button shows their progress; then the success dialog.
dev_post dev/fault '{"mode": "slow", "count": 2, "delayMs": 1500, "path": "app/ticket/upload"}'
click $((X + 694)) $((Y + 756)) # 立即提交工单
sleep 1
shot uploading
sleep 5
shot submitted
[ "$(grep -c "POST /app/ticket/upload -> 200 (code 0)" "$log")" -eq 2 ] || fail "the two screenshots were not uploaded"
grep -q "POST /app/ticket/create -> 200 (code 0)" "$log" || fail "no ticket was created"

# 完成 closes the success dialog and the support centre with it.
click $((cx + 73)) $((cy + 97)) # 完成, right of the success dialog's middle
sleep 1.5
shot done

store="$XDG_DATA_HOME/Tavo/devserver/devserver.db"
python3 - "$store" <<'PY' || fail "the new ticket is not in the development server's database"
import json, sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
rows = [json.loads(r[0]) for r in db.execute("SELECT body FROM documents WHERE kind = 'ticket'")]
mine = [t for t in rows if t.get("title") == "回测报告导出"]
print("tickets kept:", [(t.get("title"), t.get("type"), len(t.get("images") or [])) for t in rows])
sys.exit(0 if mine and mine[0].get("type") == "feature" and len(mine[0].get("images") or []) == 2 else 1)
PY
# A second ticket, and "查看工单" in its success dialog: the list, newest first.
click $((X + 1313)) $((Y + 27))
sleep 1.5
click $((X + 689)) $((Y + 315)) # 工单标题
type_text "自选分组切换卡顿"
click $((X + 689)) $((Y + 428)) # 详细描述
type_text "切换自选分组时界面要卡顿两三秒才显示。"
shot second_ticket
click $((X + 694)) $((Y + 756)) # 立即提交工单
sleep 3
shot second_submitted
click $((cx - 64)) $((cy + 96)) # 查看工单, left of the success dialog's middle
sleep 2.5
shot ticket_list

# Its conversation (580 × 720, centred): no message yet. A reply with text and a screenshot.
click $((X + 764)) $((Y + 333)) # 沟通记录 of the top card
sleep 2
shot conversation
click $((X + 691)) $((Y + 757)) # the reply field
type_text "只在分组超过五十只股票时出现。"
click $((X + 438)) $((Y + 758)) # 添加截图附件
sleep 2
xdotool mousemove "$cx" "$cy"
type_text "order_panel.png"
shot reply_file_dialog
key Return
sleep 2
xdotool mousemove $((X + 691)) $((Y + 500))
shot reply_staged
click $((X + 950)) $((Y + 758)) # the send button
sleep 3
shot reply_sent
grep -q "POST /app/ticket/reply -> 200 (code 0)" "$log" || fail "no reply was sent"

# The support staff answers; the conversation opened again shows it.
ticket_id="$(python3 - "$store" <<'PY'
import json, sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
for (body,) in db.execute("SELECT body FROM documents WHERE kind = 'ticket'"):
    t = json.loads(body)
    if t.get("title") == "自选分组切换卡顿":
        print(t["id"])
PY
)"
[ -n "$ticket_id" ] || fail "the second ticket is not in the development server's database"
dev_post dev/ticket/staff-reply "{\"ticketId\": $ticket_id, \"content\": \"已复现，下个版本会优化分组切换的速度。\", \"status\": \"in_progress\"}"
click $((X + 953)) $((Y + 103)) # the conversation's close button
sleep 1.5
click $((X + 764)) $((Y + 333)) # 沟通记录
sleep 2.5
shot conversation_with_staff
click $((X + 953)) $((Y + 103))
sleep 1.5

# Pulled down, the list shows the staff's reply.
xdotool mousemove $((X + 690)) $((Y + 240)) mousedown 1
for dy in 30 60 90 120 150 180; do
  xdotool mousemove $((X + 690)) $((Y + 240 + dy))
  sleep 0.05
done
shot pulling
xdotool mouseup 1
sleep 2.5
shot list_refreshed

# 关闭工单 and its question; closed, it can be deleted, and after 删除记录 it is gone.
click $((X + 869)) $((Y + 405)) # 关闭工单 of the top card
sleep 1
shot close_question
click $((cx + 63)) $((cy + 99)) # 确认关闭
sleep 2.5
shot closed
grep -q "POST /app/ticket/close -> 200 (code 0)" "$log" || fail "the ticket was not closed"
click $((X + 869)) $((Y + 405)) # 删除记录
sleep 1
shot delete_question
click $((cx + 63)) $((cy + 89)) # 确认删除
sleep 2.5
shot deleted
grep -q "POST /app/ticket/delete -> 200 (code 0)" "$log" || fail "the ticket was not deleted"
python3 - "$store" <<'PY' || fail "the deleted ticket is still in the development server's database"
import json, sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
titles = [json.loads(b).get("title") for (b,) in db.execute("SELECT body FROM documents WHERE kind = 'ticket'")]
print("tickets left:", titles)
sys.exit(1 if "自选分组切换卡顿" in titles else 0)
PY
e2e_finish_app
