// Every text the page shows, in both languages under the same dotted keys. A key's family
// is the part before its first dot. The rule and hint texts are mark-up for their users (line
// feeds become line breaks; the common hints carry bold tags); every other text is plain.
// Texts that name the panic key spell it "Alt+T"; their users put the current key in its place.
const I18N = {
  "zh": {
    "game.snake": "贪吃蛇",
    "game.g2048": "2048",
    "game.mine": "扫雷",
    "game.brick": "打砖块",
    "game.tetris": "俄罗斯方块",
    "game.memory": "记忆翻牌",
    "game.shooter": "打飞机",
    "game.gomoku": "五子棋（人机）",
    "game.flappy": "Flappy 小鸟",
    "game.sudoku": "数独",
    "game.sokoban": "推箱子",
    "game.puzzle": "数字华容道",
    "game.word": "拼字",
    "game.hg": "合字",

    "hint.snake": "WASD / 方向键 转向",
    "hint.g2048": "WASD / 方向键 合并",
    "hint.mine": "左键挖开 · 右键插旗",
    "hint.brick": "鼠标挡板 · 点击发射",
    "hint.tetris": "←→ 移动 · ↑ 旋转 · ↓ 加速",
    "hint.memory": "点击翻牌 · 配对消除",
    "hint.shooter": "←→ / A D 移动",
    "hint.gomoku": "点击落子 · 你执黑先手",
    "hint.flappy": "空格 / 点击 起飞",
    "hint.sudoku": "点格子 + 数字键 1-9",
    "hint.sokoban": "WASD / 方向键 移动推箱子",
    "hint.puzzle": "点方块或方向键移动",
    "hint.word": "点字块填入下方槽位",
    "hint.hg": "点字块合成文章里的字",
    "hint.common": "<b>Alt+T 隐藏/显示</b> · 空格暂停 · R 重开",
    "hint.common.flappy": "<b>Alt+T 隐藏/显示</b> · R 重开",

    "r.snake": "点「开始」或按方向键",
    "r.g2048": "点「开始」或按方向键合并",
    "r.mine": "左键挖开 · 右键插旗（首点安全）",
    "r.brick": "点「开始」或点击画布发射小球",
    "r.tetris": "点「开始」或按方向键开玩",
    "r.memory": "点卡片翻开，找成对图案",
    "r.shooter": "点「开始」自动开火，←→ 移动",
    "r.gomoku": "点棋盘落黑子，先连五获胜",
    "r.flappy": "点「开始」，按空格或点击起飞",
    "r.sudoku": "点空格子填数字，每行/列/宫不重复",
    "r.sokoban": "把箱子推到目标点上，全部归位过关",
    "r.puzzle": "点相邻方块或方向键，按顺序还原 1 到最后",
    "r.word": "看提示，用字块拼出四字成语",
    "r.hg": "看文章里的橙色字，用下方字块合成它",

    "p.snake": "WASD/方向键 转向，空格暂停",
    "p.g2048": "方向键/WASD 移动合并，拼出 2048",
    "p.mine": "左键挖开（首点安全）· 右键插旗",
    "p.brick": "点击画布发射小球，鼠标控制挡板",
    "p.tetris": "←→ 移动 · ↑ 旋转 · ↓ 加速 · 空格暂停",
    "p.memory": "点卡片翻开配对",
    "p.shooter": "自动开火，←→ 或 A/D 移动",
    "p.gomoku": "点击棋盘落子",
    "p.flappy": "按空格/点击起飞，穿过水管",
    "p.sudoku": "点空格子，按数字键填写（4×4 / 6×6 / 9×9）",
    "p.sokoban": "WASD/方向键 移动，把箱子推到目标",
    "p.puzzle": "点方块或方向键滑动；越难棋盘越大",
    "p.word": "点字块填入槽位，点槽位可取回",
    "p.hg": "点字块组成橙色目标 · 点已选可取消",

    "rule.snake": "方向键 / WASD 转向，吃红豆得分并加速。\n困难模式每 50 分出现石头障碍；撞墙、撞自己或撞石头都会结束。",
    "rule.g2048": "方向键 / WASD 移动并合并相同数字，尽量合成 2048 及以上。\n困难模式更容易出现 4，并且每 8 次有效移动会额外生成一个方块。",
    "rule.mine": "左键挖开格子，右键插旗；数字表示周围 8 格的雷数。\n首点安全（困难只保点击格）；清盘进入下一关，棋盘 9×9 → 11×11 → 12×12，雷密度逐关提高。",
    "rule.brick": "鼠标移动挡板，点击画布发射小球；打光所有砖过下一关。\n每关球更快、挡板更短、砖排更多；第 4 关起（困难第 3 关）出现需要打 2 次的钢砖。",
    "rule.tetris": "←→ 移动，↑ 旋转，↓ 加速下落，空格直落；消行得分并提速。\n普通第 3 级、困难第 2 级起，每升一级底部会加入 1 行带洞的垃圾行。",
    "rule.memory": "点击卡片翻开，找到两张相同图案即可配对，步数越少越好。\n难度决定牌数：3×2 / 4×3 / 4×5；越难翻错后盖回越快。",
    "rule.shooter": "自动开火；←→ 或 A/D 移动战机，别让敌机飞过底线。\n第 3 级起敌机会曲线飞行，第 6 级起会发射子弹。",
    "rule.gomoku": "点击棋盘交叉点落黑子，先连成五子获胜。\n简单 9×9 / 普通 11×11 / 困难 13×13；AI 为本地 α-β 搜索，困难档 6 层。",
    "rule.flappy": "按空格或点击画布起飞，穿过水管得分，撞到管子/地面/顶部结束。\n每过 5 分升一级，缝隙变窄、速度变快；困难 10 分后水管会上下摆动。",
    "rule.sudoku": "点空格子，再按键盘 1–9 填数字；每行、每列、每个宫不能重复。\n简单 4×4 / 普通 6×6 / 困难 9×9（挖 50 空，保证唯一解）；填满且无冲突即过关。",
    "rule.sokoban": "方向键 / WASD 移动，把箱子推到橙色目标点；所有箱子归位过关。\n每档 6 个手工关卡，之后进入随机生成的无尽模式；重开 = 当前关重开。",
    "rule.puzzle": "点击空格相邻的方块（或方向键）滑动，把数字按顺序还原，空格留在最后。\n简单 3×3 / 普通 4×4 / 困难 5×5；点「重开」重新打乱本关。",
    "rule.word": "看顶部提示，从下方字块中选出组成成语/单词的字，依次填入 4 个槽位。\n中文为四字成语，英文为 4 字母单词；难度决定干扰字块 2/4/6 个；点已填槽位可取回。",
    "rule.hg": "顶部文章里橙色的字是本关目标，点下方两个字块合成它；拼对后字变绿，全部完成过关。\n困难档有少数三部件字；英文模式改为点字母拼出橙色单词（3–7 个字母）。\n拼错只会抖动清空，不扣分不限时；右上角「提示」每关 1–2 次，会高亮一组正确字块。",

    "ui.score": "分数",
    "ui.best": "最高",

    "state.ready": "准备开始",
    "state.playing": "游戏中",
    "state.paused": "已暂停",
    "state.over": "结束",

    "btn.start": "开始",
    "btn.pause": "暂停",
    "btn.resume": "继续",
    "btn.again": "再来一局",
    "btn.restart": "重开",

    "msg.paused": "已暂停 · R 重开",
    "msg.resume": "继续游戏中",

    "diff.easy": "简单",
    "diff.normal": "普通",
    "diff.hard": "困难",

    "pause.tip": "空格 继续 · R 重开当前关",

    "tip.first": "第一次玩？按 Alt+T 一键隐藏/显示",
    "tip.ready": "点「开始」开玩，帮助在下方",

    "lang.btn": "EN",

    "level.n": "第 {n} 关",

    "more.btn": "全部游戏",
    "more.title": "全部游戏",
    "more.note": "点游戏开始；点右侧 ☆ 固定到上方快捷栏（最多 7 个）",

    "help.foot": "空格 暂停/继续 · R 重开当前关 · Esc 隐藏窗口",

    "set.title": "设置",
    "set.panic": "老板键（隐藏/显示）",
    "set.panicNote": "按此键整窗隐藏并自动暂停，再按显示；托盘图标作为兜底。",
    "set.panicOk": "老板键已切换为",
    "set.panicFail": "切换失败（可能被占用）：",
    "set.top": "窗口置顶",
    "set.min": "启动时最小化到托盘",
    "set.opacity": "窗口透明度",
    "set.theme": "界面主题",
    "set.themeAuto": "跟随系统",
    "set.themeLight": "浅色",
    "set.themeDark": "深色",
    "set.stealth": "失焦或隐藏时自动暂停并变淡；鼠标移出隐藏为可选项，延迟可调（默认 0.6 秒），隐藏前会先暂停游戏。",
    "set.mouseHide": "鼠标移出窗口自动隐藏",
    "set.mouseDelay": "移出后延迟",
    "set.secUnit": "秒",

    "up.found": "发现新版本",
    "up.now": "立即更新",
    "up.later": "稍后",
    "up.installing": "更新中…",
    "up.progress": "正在下载并安装，请稍候…",
    "up.done": "更新完成，正在重启…",
    "up.failmsg": "更新失败，请稍后重试",
    "up.noNotes": "稳定性与体验优化",

    "snake.wall": "撞墙啦！这局 {s} 分",
    "snake.self": "咬到自己啦！这局 {s} 分",
    "snake.rock": "撞到石头啦！这局 {s} 分",
    "snake.rocktip": "石头出现！注意绕开",

    "brick.hud": "生命 {l} · 第 {lv} 关 · 分数 {s}",
    "brick.launch": "点击发射小球",
    "brick.level": "过关！第 {lv} 关 · 砖更多/球更快/挡板变短",
    "brick.lost": "小球掉啦！最终 {s} 分（共 {lv} 关）",
    "brick.life": "掉了一颗，还剩 {l} 条命，点画布发射",
    "brick.go": "小球发射！鼠标移动挡板",
    "brick.retry": "重开第 {lv} 关",

    "tetris.over": "堆到顶啦！这局 {s} 分",
    "tetris.gab": "垃圾行出现，小心！",

    "sh.score": "分数 {s}",
    "sh.over": "被敌机突破啦！这局 {s} 分",
    "sh.hit": "被击中！还剩 {l} 条命",

    "fl.score": "分数 {s}",
    "fl.over": "撞地/撞顶啦！这局 {s} 分",
    "fl.pipe": "撞到水管啦！这局 {s} 分",

    "g2048.win": "🎉 合出 2048 啦！继续冲更高分",
    "g2048.over": "无路可走啦！最终 {s} 分{done}",
    "g2048.done": "（已达成 2048）",
    "g2048.keep": "已达成 2048，继续冲高分！",
    "g2048.move": "方向键/WASD 移动合并",

    "mine.boom": "踩到雷啦💥 已挖开 {n} 格",
    "mine.prog": "第 {lv} 关 · 已挖开 {n} / {total} 格 · 右键插旗",
    "mine.flag": "旗子 {f} / {m} · 左键挖开",
    "mine.next": "第 {lv} 关清盘！下一关雷更多 🎉",

    "memory.win": "第 {lv} 轮全配对！用了 {m} 步",
    "memory.hud": "第 {r} 轮 · {m} 步",

    "puz.win": "还原成功！用了 {m} 步",
    "puz.steps": "步数 {m}",

    "gm.aiwin": "电脑连成五子，再试一局吧",
    "gm.turn": "轮到你了",
    "gm.win": "五子连珠！你赢啦 🎉",
    "gm.thinking": "电脑思考中…",
    "gm.youblack": "你执黑 · 点棋盘落子",
    "gm.aithink": "电脑思考中…",
    "gm.draw": "平局！棋盘满了",

    "su.hint": "每行/列/宫 不重复",
    "su.bad": "有冲突，再想想～",
    "su.done": "第 {lv} 题完成！🎉 用了 {s} 次填写",

    "soko.win": "第 {n} 关完成！",
    "soko.steps": "第 {n} / {total} 关 · 步数 {s}",
    "soko.retry": "重开第 {n} 关",
    "soko.endless": "手工关卡全部完成！进入随机无尽模式",
    "soko.endlesshud": "无尽第 {n} 关 · 步数 {s}",

    "wb.done": "拼对啦！",
    "wb.bad": "顺序不对，再试试",
    "wb.level": "第 {n} 题",

    "hg.level": "第 {n} 关",
    "hg.hintbtn": "提示 {n}",
    "hg.empty": "点两个字块合成汉字",
    "hg.emptyEn": "点字母拼出橙色单词",
    "hg.done": "合出「{c}」！",
    "hg.bad": "拼不成本关的字",
    "hg.need": "还差一个部件",
    "hg.hint": "提示：高亮了一组部件",
    "hg.hintNone": "提示用完了",
    "hg.win": "第 {n} 关完成！进入下一关",
    "hg.typing": "当前：{w}",
    "hg.enlabel": "Word Hunt"
  },
  "en": {
    "game.snake": "Snake",
    "game.g2048": "2048",
    "game.mine": "Minesweeper",
    "game.brick": "Breakout",
    "game.tetris": "Tetris",
    "game.memory": "Memory Match",
    "game.shooter": "Sky Shooter",
    "game.gomoku": "Gomoku (vs AI)",
    "game.flappy": "Flappy Bird",
    "game.sudoku": "Sudoku",
    "game.sokoban": "Sokoban",
    "game.puzzle": "Sliding Puzzle",
    "game.word": "Word Builder",
    "game.hg": "Character Merge",

    "hint.snake": "WASD / Arrows turn",
    "hint.g2048": "WASD / Arrows merge",
    "hint.mine": "Left-click dig · Right-click flag",
    "hint.brick": "Mouse paddle · Click launch",
    "hint.tetris": "Left/Right move · Up rotate · Down drop",
    "hint.memory": "Click cards · Match pairs",
    "hint.shooter": "Left/Right or A D move",
    "hint.gomoku": "Click to place · You are black",
    "hint.flappy": "Space / Click flap",
    "hint.sudoku": "Click cell + number keys 1-9",
    "hint.sokoban": "WASD / Arrows move & push boxes",
    "hint.puzzle": "Click a tile or use arrow keys",
    "hint.word": "Tap tiles to fill the slots",
    "hint.hg": "Tap letter tiles to spell the words",
    "hint.common": "<b>Alt+T Hide/Show</b> · Space pause · R restart",
    "hint.common.flappy": "<b>Alt+T Hide/Show</b> · R restart",

    "r.snake": "Press Start or arrow keys",
    "r.g2048": "Press Start or arrow keys to merge",
    "r.mine": "Left-click dig · Right-click flag (first click safe)",
    "r.brick": "Press Start or click the board to launch",
    "r.tetris": "Press Start or arrow keys to play",
    "r.memory": "Click cards to find matching pairs",
    "r.shooter": "Press Start - auto fire, Left/Right move",
    "r.gomoku": "Click the board to place black; five wins",
    "r.flappy": "Press Start, Space or click to flap",
    "r.sudoku": "Fill blanks; no repeats in any row, column or box",
    "r.sokoban": "Push every box onto a target",
    "r.puzzle": "Swap tiles into order 1 to last using clicks or arrows",
    "r.word": "Read the clue and build the 4-letter word",
    "r.hg": "Merge the orange characters in the passage using the tiles below",

    "p.snake": "WASD/Arrows turn, Space pauses",
    "p.g2048": "Arrows/WASD merge tiles, reach 2048",
    "p.mine": "Left-click dig (first safe) · Right-click flag",
    "p.brick": "Click to launch, move paddle with mouse",
    "p.tetris": "Left/Right move · Up rotate · Down drop · Space pause",
    "p.memory": "Click cards to match pairs",
    "p.shooter": "Auto-fire, Left/Right or A/D to move",
    "p.gomoku": "Click the board to place a stone",
    "p.flappy": "Space/click to flap through pipes",
    "p.sudoku": "Click a blank cell, then press number keys (4x4 / 6x6 / 9x9)",
    "p.sokoban": "WASD/Arrows move; push boxes onto targets",
    "p.puzzle": "Click tiles or use arrows; bigger boards on harder levels",
    "p.word": "Tap tiles to fill slots; tap a slot to take it back",
    "p.hg": "Tap tiles to build the orange target",

    "rule.snake": "Arrow keys / WASD to turn; eat to score and speed up.\nHard spawns a rock every 50 points; hitting a wall, yourself or a rock ends the run.",
    "rule.g2048": "Arrow keys / WASD to slide and merge equal tiles; aim for 2048 and beyond.\nHard spawns 4s more often and adds an extra tile every 8 valid moves.",
    "rule.mine": "Left-click to dig, right-click to flag; numbers count mines in the 8 neighbours.\nFirst click is safe (Hard protects only that cell). Clear the board to advance: 9×9 → 11×11 → 12×12 with rising mine density.",
    "rule.brick": "Move the paddle with the mouse, click the board to launch; clear all bricks to advance.\nEach level is faster, with a shorter paddle and more rows; from Lv4 (Hard Lv3) steel bricks need 2 hits.",
    "rule.tetris": "Left/Right move, Up rotate, Down soft drop, Space hard drop; clearing lines scores and speeds up.\nNormal gets garbage rows from Lv3, Hard from Lv2 — one row with holes per level-up.",
    "rule.memory": "Click cards to flip; matching pairs stay open. Fewer moves is better.\nEasy 3×2 / Normal 4×3 / Hard 4×5; harder tiers hide mismatches sooner.",
    "rule.shooter": "Auto-fire; move with Left/Right or A/D. Do not let enemies cross the bottom.\nFrom Lv3 enemies weave; from Lv6 they shoot back.",
    "rule.gomoku": "Click an intersection to place a black stone; first to five in a row wins.\nEasy 9×9 / Normal 11×11 / Hard 13×13; local α-β search AI, Hard searches 6 plies.",
    "rule.flappy": "Press Space or click to flap through the pipes; hitting a pipe, ground or ceiling ends the run.\nEvery 5 points raises the level (narrower gap, faster pipes); Hard pipes sway after 10 points.",
    "rule.sudoku": "Click a blank cell, then press 1–9. No repeats in any row, column or box.\nEasy 4×4 / Normal 6×6 / Hard 9×9 (50 blanks, unique solution). Fill the board without conflicts to clear it.",
    "rule.sokoban": "Move with arrows / WASD and push every box onto an orange goal. All boxes placed clears the level.\n6 handcrafted levels per difficulty, then endless randomly generated levels; Restart retries the current level.",
    "rule.puzzle": "Click a tile next to the blank (or use arrow keys) to slide it; restore numbers in order with the blank last.\nEasy 3×3 / Normal 4×4 / Hard 5×5; Restart reshuffles this level.",
    "rule.word": "Read the clue, tap tiles to fill the 4 slots in order.\nChinese mode builds 4-character idioms, English builds 4-letter words; difficulty adds 2/4/6 decoy tiles; tap a filled slot to take a tile back.",
    "rule.hg": "Orange characters in the passage are this level's targets. Tap two tiles below to merge a target — solved characters turn green; solve all to clear the level.\nHard has a few 3-part targets. English mode switches to letter tiles: spell the orange words (3–7 letters).\nWrong picks only shake and clear — no score or life penalty; the Hint button (1–2 per level) glows a correct set of tiles.",

    "ui.score": "Score",
    "ui.best": "Best",

    "state.ready": "Ready",
    "state.playing": "Playing",
    "state.paused": "Paused",
    "state.over": "Game Over",

    "btn.start": "Start",
    "btn.pause": "Pause",
    "btn.resume": "Resume",
    "btn.again": "Play Again",
    "btn.restart": "Restart",

    "msg.paused": "Paused · R to restart",
    "msg.resume": "Resuming",

    "diff.easy": "Easy",
    "diff.normal": "Normal",
    "diff.hard": "Hard",

    "pause.tip": "Space to resume · R to restart level",

    "tip.first": "First time? Press Alt+T to hide / show",
    "tip.ready": "Press Start to play - hints below",

    "lang.btn": "中文",

    "level.n": "Lv.{n}",

    "more.btn": "All games",
    "more.title": "All Games",
    "more.note": "Click a game to play; click ☆ to pin it to the top dock (up to 7).",

    "help.foot": "Space pause/resume · R restart level · Esc hide window",

    "set.title": "Settings",
    "set.panic": "Panic key (hide/show)",
    "set.panicNote": "Press to hide the whole window and auto-pause; press again to show. Tray icon is the fallback.",
    "set.panicOk": "Panic key changed to",
    "set.panicFail": "Failed (maybe in use): ",
    "set.top": "Always on top",
    "set.min": "Start minimized to tray",
    "set.opacity": "Window opacity",
    "set.theme": "Theme",
    "set.themeAuto": "System",
    "set.themeLight": "Light",
    "set.themeDark": "Dark",
    "set.stealth": "Auto-pauses and fades when unfocused or hidden. Optional mouse-leave auto-hide with adjustable delay (default 0.6s); the game pauses before hiding.",
    "set.mouseHide": "Auto-hide on mouse leave",
    "set.mouseDelay": "Delay after leaving",
    "set.secUnit": "s",

    "up.found": "New version available",
    "up.now": "Update now",
    "up.later": "Later",
    "up.installing": "Installing…",
    "up.progress": "Downloading and installing…",
    "up.done": "Updated, restarting…",
    "up.failmsg": "Update failed, please try again later",
    "up.noNotes": "Bug fixes and improvements",

    "snake.wall": "Hit the wall! Score {s}",
    "snake.self": "Bit yourself! Score {s}",
    "snake.rock": "Hit a rock! Score {s}",
    "snake.rocktip": "Rocks appeared! Avoid them",

    "brick.hud": "Lives {l} · Level {lv} · Score {s}",
    "brick.launch": "Click to launch",
    "brick.level": "Level {lv}! More bricks / faster ball / shorter paddle",
    "brick.lost": "Ball lost! Final score {s} (level {lv})",
    "brick.life": "Lost a ball, {l} lives left. Click to launch",
    "brick.go": "Ball launched! Move the paddle with your mouse",
    "brick.retry": "Restarting level {lv}",

    "tetris.over": "Stack reached the top! Score {s}",
    "tetris.gab": "Garbage row added!",

    "sh.score": "Score {s}",
    "sh.over": "Overrun! Score {s}",
    "sh.hit": "Hit! {l} lives left",

    "fl.score": "Score {s}",
    "fl.over": "Crashed! Score {s}",
    "fl.pipe": "Hit a pipe! Score {s}",

    "g2048.win": "🎉 2048! Keep going for a higher score",
    "g2048.over": "No moves left! Final score {s}{done}",
    "g2048.done": " (2048 reached)",
    "g2048.keep": "2048 reached - keep going!",
    "g2048.move": "Arrows/WASD to merge",

    "mine.boom": "Boom! You opened {n} cells",
    "mine.prog": "Level {lv} · Opened {n} / {total} · right-click to flag",
    "mine.flag": "Flags {f} / {m} · left-click to dig",
    "mine.next": "Level {lv} cleared! More mines next 🎉",

    "memory.win": "Round {lv} cleared! {m} moves",
    "memory.hud": "Round {r} · {m} moves",

    "puz.win": "Solved! {m} moves",
    "puz.steps": "Moves {m}",

    "gm.aiwin": "AI got five in a row. Try again",
    "gm.turn": "Your turn",
    "gm.win": "Five in a row! You win 🎉",
    "gm.thinking": "AI thinking…",
    "gm.youblack": "You are black · click to place",
    "gm.aithink": "AI thinking…",
    "gm.draw": "Draw! Board is full",

    "su.hint": "No repeats per row / col / box",
    "su.bad": "Conflict! Try another number",
    "su.done": "Puzzle {lv} solved! 🎉 {s} entries",

    "soko.win": "Level {n} solved!",
    "soko.steps": "Level {n} / {total} · Moves {s}",
    "soko.retry": "Restarting level {n}",
    "soko.endless": "All handcrafted levels cleared! Endless random mode starts",
    "soko.endlesshud": "Endless {n} · Moves {s}",

    "wb.done": "Correct!",
    "wb.bad": "Wrong order, try again",
    "wb.level": "Puzzle {n}",

    "hg.level": "Lv.{n}",
    "hg.hintbtn": "Hint {n}",
    "hg.empty": "Tap two tiles to merge a character",
    "hg.emptyEn": "Tap letters to spell an orange word",
    "hg.done": "Made “{c}”!",
    "hg.bad": "Not a target here",
    "hg.need": "Need one more part",
    "hg.hint": "Hint: highlighted a set of tiles",
    "hg.hintNone": "No hints left",
    "hg.win": "Level {n} cleared! Next...",
    "hg.typing": "Word: {w}",
    "hg.enlabel": "Word Hunt"
  }
};

// The stored choice wins; the browser language decides only while nothing is stored, and a
// storage that cannot be read leaves Chinese.
let LANG = 'zh';
try {
  const stored = localStorage.getItem('nubrik_lang');
  if (stored) {
    LANG = stored;
  } else {
    LANG = String(navigator.language || 'zh').toLowerCase().startsWith('zh') ? 'zh' : 'en';
  }
} catch (e) {
  LANG = 'zh';
}
if (LANG !== 'zh' && LANG !== 'en') LANG = 'zh';

function i18nText(lang, key) {
  const table = I18N[lang];
  const text = table && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : '';
  return typeof text === 'string' ? text : '';
}

// Text of a key in the current language, else the Chinese text, else the key itself; then
// each {name} of vars is filled in member order. Unknown placeholders stay as written.
function t(key, vars) {
  let text = i18nText(LANG, key) || i18nText('zh', key) || String(key);
  if (vars) {
    for (const name of Object.keys(vars)) {
      text = text.split('{' + name + '}').join(String(vars[name]));
    }
  }
  return text;
}
