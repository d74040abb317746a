// The tray icon as a desktop sees it: a StatusNotifierItem with a DBusMenu where a
// watcher runs, an XEmbed icon in a system tray where none does, and the move between
// the two when the watcher comes or goes. Driven through tests/gui/tray_probe.cpp.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, test } from 'node:test';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import {
  ROOT, TRAY_PROBE, gdbusCall, geometry, nameOwner, nextLine, pidOfName, requireSession, start,
  screenshot, stop, stopAll, untaken, visibleWindows, waitFor, windowType, xdotool,
} from './lib-tray.mjs';

const WATCHER = 'org.kde.StatusNotifierWatcher';
const SLOW_WATCHER = path.join(ROOT, 'build/tests/unit/slow_watcher_probe');
const ITEM = 'org.kde.StatusNotifierItem';
const MENU_TEXTS = ['显示 / 隐藏', '退出'];
// How long nothing must happen for "nothing happened" (no menu shown, no early event).
const SETTLE_MS = 300;

// The probe's icon (see tray_probe.cpp) as the item must send it: ARGB, network order.
function expectedArgb() {
  const bytes = [];
  for (let y = 0; y < 16; y++) {
    for (let x = 0; x < 16; x++) bytes.push(128 + x + y, 16 * x, 16 * y, 255 - x - y);
  }
  return bytes;
}

// Probes of the running test; stopped after it even when it fails, so that no icon of
// theirs is left for the next test to find.
const probes = new Set();

async function startProbe(...args) {
  const probe = start(TRAY_PROBE, args);
  probes.add(probe);
  await nextLine(probe, 'ready');
  return probe;
}

// Stops the probe (unless it ended) and checks that GTK and GLib had nothing to complain of.
async function finish(probe) {
  await stop(probe);
  assert.doesNotMatch(probe.stderr, /WARNING|CRITICAL/, 'the probe logged warnings');
}

// The probe's shown menus: its popup-menu windows (the XEmbed icon, titled with the
// tooltip, is of the same class).
async function menuWindows() {
  const menus = [];
  for (const window of await visibleWindows('--classname', '^tray_probe$')) {
    if (await windowType(window) === '_NET_WM_WINDOW_TYPE_POPUP_MENU') menus.push(window);
  }
  return menus;
}

const iconWindows = () => visibleWindows('--name', '^Tray probe$');

// Waits until `find` gives some windows; their ids.
function waitForWindows(what, find) {
  return waitFor(what, async () => {
    const windows = await find();
    return windows.length ? windows : null;
  });
}

async function waitForMenu() {
  const [menu] = await waitForWindows('the menu to show', menuWindows);
  return geometry(menu);
}

async function assertNoMenu(why) {
  await sleep(SETTLE_MS);
  assert.deepEqual(await menuWindows(), [], why);
}

// Clicks the row'th of `rows` items of a shown menu.
async function clickMenuRow(menu, row, rows) {
  const x = Math.round(menu.x + menu.width / 2);
  const y = Math.round(menu.y + (menu.height * (row + 0.5)) / rows);
  await xdotool('mousemove', x, y);
  await sleep(100);
  await xdotool('click', 1);
}

async function registeredItems() {
  const [items] = await gdbusCall(WATCHER, '/StatusNotifierWatcher',
    'org.freedesktop.DBus.Properties.Get', WATCHER, 'RegisteredStatusNotifierItems');
  return items;
}

// The probe's entry at the watcher, as bus name and object path.
async function itemOf(probe) {
  return waitFor('the item at the watcher', async () => {
    for (const entry of await registeredItems()) {
      const slash = entry.indexOf('/');
      const service = slash > 0 ? entry.slice(0, slash) : entry;
      const path = slash > 0 ? entry.slice(slash) : '/StatusNotifierItem';
      if (await pidOfName(service).catch(() => null) === probe.child.pid) return { service, path };
    }
    return null;
  });
}

const callItem = (item, method, ...args) => gdbusCall(item.service, item.path, `${ITEM}.${method}`, ...args);

async function menuOf(item) {
  const [menuPath] = await gdbusCall(item.service, item.path, 'org.freedesktop.DBus.Properties.Get',
    ITEM, 'Menu');
  // The menu is exported a moment after the item.
  const [, [, , children]] = await waitFor('the menu layout', () =>
    gdbusCall(item.service, menuPath, 'com.canonical.dbusmenu.GetLayout', 0, -1, '@as []')
      .catch(() => null));
  const rows = children.map(([id, props]) => ({ id, ...props }));
  const click = (row) => gdbusCall(item.service, menuPath, 'com.canonical.dbusmenu.Event',
    row.id, 'clicked', '<0>', 0);
  return { rows, click };
}

async function startWatcher() {
  assert.equal(await nameOwner(WATCHER), null, 'another StatusNotifierWatcher runs on this bus');
  const watcher = start('status-notifier-watcher');
  await waitFor('the watcher on the bus', () => nameOwner(WATCHER));
  return watcher;
}

async function stopWatcher(watcher) {
  await stop(watcher);
  await waitFor('the watcher to leave the bus', async () => (await nameOwner(WATCHER)) === null);
}

before(requireSession);
afterEach(async () => {
  await Promise.all([...probes].map(stop));
  probes.clear();
});
after(stopAll);

describe('with a StatusNotifierWatcher', () => {
  let watcher;
  before(async () => { watcher = await startWatcher(); });
  after(async () => { await stopAll(); await stopWatcher(watcher); });

  for (const { name, args, pixmaps } of [
    { name: 'with its icon as ARGB pixmap', args: [], pixmaps: [[16, 16, expectedArgb()]] },
    { name: 'without an icon', args: ['--no-icon'], pixmaps: [] },
  ]) {
    test(`registers an item with its id, title and tooltip, ${name}`, async () => {
      const probe = await startProbe(...args);
      const item = await itemOf(probe);
      const [props] = await gdbusCall(item.service, item.path,
        'org.freedesktop.DBus.Properties.GetAll', ITEM);
      assert.equal(props.Id, 'tray-probe');
      assert.equal(props.Title, 'Tray probe');
      assert.equal(props.Status, 'Active');
      assert.equal(props.Category, 'ApplicationStatus');
      assert.deepEqual(props.ToolTip, ['', [], 'Tray probe', '']);
      assert.equal(props.ItemIsMenu, false);
      assert.deepEqual(props.IconPixmap, pixmaps);
      assert.deepEqual(await iconWindows(), [], 'no XEmbed icon beside the item');
      await finish(probe);
    });
  }

  test('Activate is a released left click and opens no menu; SecondaryActivate a middle click', async () => {
    const probe = await startProbe();
    const item = await itemOf(probe);
    await callItem(item, 'Activate', 20, 20);
    await nextLine(probe, 'icon click left up');
    await assertNoMenu('a left click opened the menu');
    await callItem(item, 'SecondaryActivate', 20, 20);
    await nextLine(probe, 'icon click middle up');
    await callItem(item, 'Scroll', 1, 'vertical');
    await callItem(item, 'Activate', 20, 20);
    await nextLine(probe, 'icon click left up');
    assert.deepEqual(untaken(probe), []);
    await finish(probe);
  });

  test('Activate opens the menu when the menu belongs to the left click', async () => {
    const probe = await startProbe('--menu-on-left');
    const item = await itemOf(probe);
    const [isMenu] = await gdbusCall(item.service, item.path, 'org.freedesktop.DBus.Properties.Get',
      ITEM, 'ItemIsMenu');
    assert.equal(isMenu, true);
    await callItem(item, 'Activate', 200, 150);
    await nextLine(probe, 'icon click left up');
    const menu = await waitForMenu();
    assert.deepEqual([menu.x, menu.y], [200, 150]);
    await finish(probe);
  });

  test('the DBusMenu holds the items in order and a click on one reports its id', async () => {
    const probe = await startProbe('--disabled-item');
    const item = await itemOf(probe);
    const { rows, click } = await menuOf(item);
    assert.deepEqual(rows.map((row) => row.label), [...MENU_TEXTS, 'Never']);
    assert.deepEqual(rows.map((row) => row.enabled ?? true), [true, true, false]);
    const [toggle, quit, never] = rows;
    await click(toggle);
    await nextLine(probe, 'menu toggle');
    // Events are handled in order: the disabled item's click must leave nothing before
    // the next toggle.
    await click(never);
    await click(toggle);
    await nextLine(probe, 'menu toggle');
    await click(quit);
    await nextLine(probe, 'menu quit');
    assert.deepEqual(await probe.exited, { code: 0, signal: null });
    await finish(probe);
    await waitFor('the item to leave the watcher', async () => (await registeredItems()).length === 0);
  });

  test('ContextMenu shows the menu at the point asked, and its items work', async () => {
    const probe = await startProbe();
    const item = await itemOf(probe);
    await callItem(item, 'ContextMenu', 300, 200);
    const menu = await waitForMenu();
    assert.deepEqual([menu.x, menu.y], [300, 200]);
    await clickMenuRow(menu, 0, MENU_TEXTS.length);
    // A right click may be reported too; it must not be a left click.
    await waitFor('the menu event', () => probe.lines.includes('menu toggle'));
    assert.deepEqual(untaken(probe).filter((line) => line !== 'icon click right up'), ['menu toggle']);
    await waitFor('the menu to close', async () => (await menuWindows()).length === 0);
    await finish(probe);
  });
});

describe('without a watcher, in an XEmbed system tray', () => {
  let trayer;
  before(async () => {
    await waitFor('no watcher on the bus', async () => (await nameOwner(WATCHER)) === null);
    trayer = start('trayer', ['--edge', 'top', '--align', 'left', '--widthtype', 'pixel',
      '--width', '200', '--heighttype', 'pixel', '--height', '32']);
  });
  after(stopAll);

  async function embeddedIcon() {
    const [icon] = await waitForWindows('the icon in the tray', iconWindows);
    const box = await geometry(icon);
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  }

  // The tray scales the icon and blends it over its background, so its gradients are
  // checked, not its bytes: red grows to the right, green downwards, blue stays high.
  for (const { name, args, drawn } of [
    { name: 'shows the icon image', args: [], drawn: true },
    { name: 'shows no image without an icon', args: ['--no-icon'], drawn: false },
  ]) {
    test(name, async () => {
      const probe = await startProbe(...args);
      const [icon] = await waitForWindows('the icon in the tray', iconWindows);
      const box = await geometry(icon);
      // The pixels that differ from the corner's (the tray's background).
      const paintedPixels = async () => {
        const shot = await screenshot(box);
        const background = shot.at(0, 0).join();
        const painted = [];
        for (let y = 0; y < shot.height; y++) {
          for (let x = 0; x < shot.width; x++) {
            if (shot.at(x, y).join() !== background) painted.push({ x, y, rgb: shot.at(x, y) });
          }
        }
        return painted;
      };
      if (!drawn) {
        await sleep(SETTLE_MS);  // time to draw what it should not
        assert.deepEqual(await paintedPixels(), []);
        await finish(probe);
        return;
      }
      const painted = await waitFor('the icon to be drawn', async () => {
        const pixels = await paintedPixels();
        return pixels.length > 100 && pixels;
      });
      const mean = (points, channel) =>
        points.reduce((sum, p) => sum + p.rgb[channel], 0) / points.length;
      const middle = (axis) => painted.reduce((sum, p) => sum + p[axis], 0) / painted.length;
      const [cx, cy] = [middle('x'), middle('y')];
      const left = painted.filter((p) => p.x < cx);
      const right = painted.filter((p) => p.x >= cx);
      const top = painted.filter((p) => p.y < cy);
      const bottom = painted.filter((p) => p.y >= cy);
      assert.ok(mean(right, 0) > mean(left, 0) + 40, 'red does not grow to the right');
      assert.ok(mean(bottom, 1) > mean(top, 1) + 40, 'green does not grow downwards');
      assert.ok(Math.abs(mean(right, 2) - mean(left, 2)) < 25, 'blue changes from left to right');
      assert.ok(mean(painted, 2) > 180, 'blue is low');
      await finish(probe);
    });
  }

  test('a left click reports the press and toggles on the release, without a menu', async () => {
    const probe = await startProbe();
    const icon = await embeddedIcon();
    assert.equal(trayer.done, false);
    await xdotool('mousemove', icon.x, icon.y);
    await xdotool('mousedown', 1);
    await nextLine(probe, 'icon click left down');
    await sleep(SETTLE_MS);
    assert.deepEqual(untaken(probe), [], 'something was reported before the release');
    await xdotool('mouseup', 1);
    await nextLine(probe, 'icon click left up');
    await assertNoMenu('a left click opened the menu');
    await xdotool('click', 2);
    await nextLine(probe, 'icon click middle down');
    await nextLine(probe, 'icon click middle up');
    await finish(probe);
  });

  test('a right click opens the menu on its release, and the menu items work', async () => {
    const probe = await startProbe();
    const icon = await embeddedIcon();
    await xdotool('mousemove', icon.x, icon.y);
    await xdotool('mousedown', 3);
    await nextLine(probe, 'icon click right down');
    await assertNoMenu('the menu opened on the press');
    await xdotool('mouseup', 3);
    await nextLine(probe, 'icon click right up');
    await clickMenuRow(await waitForMenu(), 0, MENU_TEXTS.length);
    await nextLine(probe, 'menu toggle');
    await waitFor('the menu to close', async () => (await menuWindows()).length === 0);

    await xdotool('mousemove', icon.x, icon.y);
    await xdotool('click', 3);
    await nextLine(probe, 'icon click right down');
    await nextLine(probe, 'icon click right up');
    await clickMenuRow(await waitForMenu(), 1, MENU_TEXTS.length);
    await nextLine(probe, 'menu quit');
    assert.deepEqual(await probe.exited, { code: 0, signal: null });
    await finish(probe);
    assert.deepEqual(untaken(probe), []);
  });

  test('a left click opens the menu when the menu belongs to the left click', async () => {
    const probe = await startProbe('--menu-on-left');
    const icon = await embeddedIcon();
    await xdotool('mousemove', icon.x, icon.y);
    await xdotool('click', 1);
    await nextLine(probe, 'icon click left down');
    await nextLine(probe, 'icon click left up');
    await waitForMenu();
    await finish(probe);
  });

  test('the icon moves to a watcher that appears, and back when it goes', async () => {
    const probe = await startProbe();
    await embeddedIcon();
    const watcher = await startWatcher();
    try {
      const item = await itemOf(probe);
      await waitFor('the XEmbed icon to go', async () => (await iconWindows()).length === 0);
      await callItem(item, 'Activate', 10, 10);
      await nextLine(probe, 'icon click left up');
    } finally {
      await stopWatcher(watcher);
    }
    const icon = await embeddedIcon();
    await xdotool('mousemove', icon.x, icon.y);
    await xdotool('click', 1);
    await nextLine(probe, 'icon click left down');
    await nextLine(probe, 'icon click left up');
    await finish(probe);
  });

  // The item starts without waiting on the bus: while a watcher sits on the registration,
  // the item already answers, and the registration is taken when the answer comes. A start
  // that waited for it would give up after its timeout and fall back to the XEmbed icon.
  test('a watcher slow to answer holds nothing up, and takes the item when it answers', async () => {
    const slow = start(SLOW_WATCHER);
    try {
      await nextLine(slow, 'ready');
      const probe = await startProbe();
      const first = await waitFor('the registration at the watcher', async () => untaken(slow)[0]);
      assert.match(first, /^register /);
      await nextLine(slow, first);
      const item = { service: first.slice('register '.length), path: '/StatusNotifierItem' };
      await callItem(item, 'Activate', 10, 10);
      await nextLine(probe, 'icon click left up');
      slow.child.kill('SIGUSR1');
      await nextLine(slow, 'answered');
      // The answer reached the probe before this call did.
      await callItem(item, 'SecondaryActivate', 10, 10);
      await nextLine(probe, 'icon click middle up');
      assert.deepEqual(await iconWindows(), [], 'the XEmbed icon shows beside the item');
      assert.deepEqual(untaken(slow), [], 'the item had to register again');
      await finish(probe);
    } finally {
      await stop(slow);
      await waitFor('the watcher to leave the bus', async () => (await nameOwner(WATCHER)) === null);
    }
  });
});
