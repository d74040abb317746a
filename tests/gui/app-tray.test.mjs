// The application's tray icon over D-Bus: a left click and the menu's "toggle" toggle the
// window, "quit" ends the application with exit code 0.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, makeHome, startApp, withApp, until } from './harness.mjs';
import { gdbusCall, pidOfName } from './lib-tray.mjs';

const WATCHER = 'org.kde.StatusNotifierWatcher';
const ITEM = 'org.kde.StatusNotifierItem';

before(() => desktop({ tray: true }));
after(() => stopDesktop());

async function itemOf(app) {
  return until('the tray item at the watcher', async () => {
    const [items] = await gdbusCall(WATCHER, '/StatusNotifierWatcher', 'org.freedesktop.DBus.Properties.Get',
      WATCHER, 'RegisteredStatusNotifierItems');
    for (const entry of items) {
      const slash = entry.indexOf('/');
      const service = slash > 0 ? entry.slice(0, slash) : entry;
      const path = slash > 0 ? entry.slice(slash) : '/StatusNotifierItem';
      if ((await pidOfName(service).catch(() => null)) === app.child.pid) return { service, path };
    }
    return null;
  });
}

const prop = async (item, name) =>
  (await gdbusCall(item.service, item.path, 'org.freedesktop.DBus.Properties.Get', ITEM, name))[0];

async function menuOf(item) {
  const menuPath = await prop(item, 'Menu');
  const [, [, , children]] = await until('the menu layout', () =>
    gdbusCall(item.service, menuPath, 'com.canonical.dbusmenu.GetLayout', 0, -1, '@as []').catch(() => null));
  const rows = children.map(([id, props]) => ({ id, ...props }));
  const click = (label) => gdbusCall(item.service, menuPath, 'com.canonical.dbusmenu.Event',
    rows.find((r) => r.label === label).id, 'clicked', '<0>', 0);
  return { rows, click };
}

test('the tray item, its menu, and the toggles it offers', async () => {
  await withApp(undefined, async (app, home) => {
    await app.js(`window.__hidden = 0; await __NUBRIK__.event.listen('zuvo-hidden', () => __hidden++); return 1`);
    const item = await itemOf(app);
    assert.equal(await prop(item, 'Id'), 'nubrik-tray');
    const tooltip = await prop(item, 'ToolTip');
    assert.ok(JSON.stringify(tooltip).includes('Nubrik'), JSON.stringify(tooltip));
    const pixmaps = await prop(item, 'IconPixmap');
    assert.ok(pixmaps.length > 0 && pixmaps[0][0] > 0, 'the application icon is shown');

    const menu = await menuOf(item);
    assert.deepEqual(menu.rows.filter((r) => r.label).map((r) => r.label), ['显示 / 隐藏', '退出']);

    await gdbusCall(item.service, item.path, `${ITEM}.Activate`, 10, 10);  // a left click
    await app.waitMapped(false);
    await gdbusCall(item.service, item.path, `${ITEM}.Activate`, 10, 10);
    await app.waitMapped(true);
    await menu.click('显示 / 隐藏');
    await app.waitMapped(false);
    await menu.click('显示 / 隐藏');
    await app.waitMapped(true);
    // Neither a middle click nor a right click (which opens the menu) toggles.
    await gdbusCall(item.service, item.path, `${ITEM}.SecondaryActivate`, 10, 10);
    await gdbusCall(item.service, item.path, `${ITEM}.ContextMenu`, 10, 10);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await app.mapped(), true);
    assert.equal(await app.js('return __hidden'), 2);

    await menu.click('退出');
    const { code } = await app.exited;
    assert.equal(code, 0);
  });
});
