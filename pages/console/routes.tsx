import { lazy } from 'solid-js';
import { Navigate, type RouteDefinition } from '@solidjs/router';
import { NotFound } from './NotFound';
import { RouteGuard } from './RouteGuard';

const LoginPage = lazy(() => import('./LoginPage'));
const ScreenManagerPage = lazy(() => import('./screenManager/ScreenManagerPage'));

export const consoleRoutes: RouteDefinition[] = [
  { path: '/', component: () => <Navigate href="/vexal" /> },
  { path: '*', component: NotFound },
  { path: '/login', component: LoginPage },
  { component: RouteGuard, children: [{ path: '/vexal', component: ScreenManagerPage }] },
];
