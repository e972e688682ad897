// The router's table: one case per navigation id. Adding a view is replacing its line here.
import type { ReactNode } from 'react';
import { RequestHistoryView } from '../requests/HistoryView';
import { SettingsView } from '../requests/SettingsView';
import { CreateCompositionView } from '../resources/CreateCompositionView';
import { CreateEhrView } from '../resources/CreateEhrView';
import { CreateEhrWithIdView } from '../resources/CreateEhrWithIdView';
import { GetCompositionAtTimeView } from '../resources/GetCompositionAtTimeView';
import { GetEhrByIdView } from '../resources/GetEhrByIdView';
import { GetEhrBySubjectView } from '../resources/GetEhrBySubjectView';
import { GetEhrStatusAtTimeView } from '../resources/GetEhrStatusAtTimeView';
import { GetEhrStatusByVersionIdView } from '../resources/GetEhrStatusByVersionIdView';
import { GetVersionedCompositionRevisionHistoryView } from '../resources/GetVersionedCompositionRevisionHistoryView';
import { GetVersionedCompositionVersionAtTimeView } from '../resources/GetVersionedCompositionVersionAtTimeView';
import { GetVersionedCompositionVersionByIdView } from '../resources/GetVersionedCompositionVersionByIdView';
import { GetVersionedCompositionView } from '../resources/GetVersionedCompositionView';
import { GetVersionedEhrStatusRevisionHistoryView } from '../resources/GetVersionedEhrStatusRevisionHistoryView';
import { GetVersionedEhrStatusVersionAtTimeView } from '../resources/GetVersionedEhrStatusVersionAtTimeView';
import { GetVersionedEhrStatusVersionByIdView } from '../resources/GetVersionedEhrStatusVersionByIdView';
import { GetVersionedEhrStatusView } from '../resources/GetVersionedEhrStatusView';
import { QueryCompositionsView } from '../resources/QueryCompositionsView';
import { QueryEhrView } from '../resources/QueryEhrView';
import { UpdateCompositionView } from '../resources/UpdateCompositionView';
import { UpdateEhrStatusView } from '../resources/UpdateEhrStatusView';
import { AqlExplorerView } from '../tools/AqlExplorerView';
import { DashboardView } from '../tools/DashboardView';
import { DeleteQueryView } from '../tools/DeleteQueryView';
import { ExampleCompositionView } from '../tools/ExampleCompositionView';
import { GetStoredQueryAtVersionView } from '../tools/GetStoredQueryAtVersionView';
import { GetTemplateView } from '../tools/GetTemplateView';
import { ListStoredQueriesView } from '../tools/ListStoredQueriesView';
import { ListTemplatesView } from '../tools/ListTemplatesView';
import { StoreQueryVersionView, StoreQueryView } from '../tools/storeQueryViews';
import { UploadTemplateView } from '../tools/UploadTemplateView';
import { ComingSoonView } from './ComingSoonView';
import type { NavLinks } from '../views/navLinks';
import type { NavId } from './navigation';
import type { NavParams } from './navParams';

export interface ViewContext {
  params: NavParams;
  adminMode: boolean;
  links: NavLinks;
}

export function failUnhandledNavId(id: never): never {
  throw new Error(`Unhandled NavId: ${String(id)}`);
}

export function renderView(id: NavId, context: ViewContext): ReactNode {
  const { params, adminMode, links } = context;
  switch (id) {
    case 'dashboard':
      return <DashboardView />;
    case 'aql-explorer':
      return <AqlExplorerView {...params['aql-explorer']} />;
    case 'request-history':
      return <RequestHistoryView />;
    case 'settings':
      return <SettingsView />;
    case 'query-ehr':
      return <QueryEhrView links={links} />;
    case 'query-compositions':
      return <QueryCompositionsView {...params['query-compositions']} links={links} />;
    case 'get-composition-at-time':
      return <GetCompositionAtTimeView {...params['get-composition-at-time']} />;
    case 'create-composition':
      return <CreateCompositionView />;
    case 'update-composition':
      return <UpdateCompositionView {...params['update-composition']} />;
    case 'get-ehr-by-id':
      return <GetEhrByIdView {...params['get-ehr-by-id']} onGetEhrStatus={links.onGetEhrStatus} />;
    case 'create-ehr':
      return <CreateEhrView />;
    case 'create-ehr-with-id':
      return <CreateEhrWithIdView />;
    case 'get-ehr-by-subject':
      return (
        <GetEhrBySubjectView
          {...params['get-ehr-by-subject']}
          onGetEhrStatus={links.onGetEhrStatus}
        />
      );
    case 'get-ehr-status-at-time':
      return <GetEhrStatusAtTimeView {...params['get-ehr-status-at-time']} />;
    case 'get-ehr-status-by-version-id':
      return <GetEhrStatusByVersionIdView />;
    case 'update-ehr-status':
      return <UpdateEhrStatusView />;
    case 'get-versioned-ehr-status':
      return <GetVersionedEhrStatusView {...params['get-versioned-ehr-status']} />;
    case 'get-versioned-ehr-status-revision-history':
      return (
        <GetVersionedEhrStatusRevisionHistoryView
          onGetVersionedEhrStatus={links.onGetVersionedEhrStatus}
          onGetVersionedEhrStatusVersionAtTime={links.onGetVersionedEhrStatusVersionAtTime}
          onGetVersionedEhrStatusVersionById={links.onGetVersionedEhrStatusVersionById}
        />
      );
    case 'get-versioned-ehr-status-version-at-time':
      return (
        <GetVersionedEhrStatusVersionAtTimeView
          {...params['get-versioned-ehr-status-version-at-time']}
        />
      );
    case 'get-versioned-ehr-status-version-by-id':
      return (
        <GetVersionedEhrStatusVersionByIdView
          {...params['get-versioned-ehr-status-version-by-id']}
        />
      );
    case 'get-versioned-composition-revision-history':
      return (
        <GetVersionedCompositionRevisionHistoryView
          {...params['get-versioned-composition-revision-history']}
          onGetVersionedComposition={links.onGetVersionedComposition}
          onGetVersionedCompositionVersionAtTime={links.onGetVersionedCompositionVersionAtTime}
          onGetVersionedCompositionVersionById={links.onGetVersionedCompositionVersionById}
        />
      );
    case 'get-versioned-composition':
      return <GetVersionedCompositionView {...params['get-versioned-composition']} />;
    case 'get-versioned-composition-version-at-time':
      return (
        <GetVersionedCompositionVersionAtTimeView
          {...params['get-versioned-composition-version-at-time']}
        />
      );
    case 'get-versioned-composition-version-by-id':
      return (
        <GetVersionedCompositionVersionByIdView
          {...params['get-versioned-composition-version-by-id']}
        />
      );
    case 'list-templates':
      return (
        <ListTemplatesView
          onViewTemplate={links.onViewTemplate}
          onViewExampleComposition={links.onViewExampleComposition}
        />
      );
    case 'upload-template':
      return <UploadTemplateView />;
    case 'get-template':
      return <GetTemplateView {...params['get-template']} />;
    case 'example-composition':
      return <ExampleCompositionView {...params['example-composition']} />;
    case 'list-stored-queries':
      return (
        <ListStoredQueriesView
          adminMode={adminMode}
          onViewQuery={links.onViewQuery}
          onExecuteQuery={links.onExecuteQuery}
          onDeleteQuery={links.onDeleteQuery}
        />
      );
    case 'store-query':
      return <StoreQueryView />;
    case 'store-query-version':
      return <StoreQueryVersionView />;
    case 'get-stored-query-at-version':
      return (
        <GetStoredQueryAtVersionView
          {...params['get-stored-query-at-version']}
          onExecuteQuery={links.onExecuteQuery}
        />
      );
    case 'delete-query':
      return <DeleteQueryView {...params['delete-query']} adminMode={adminMode} />;
    case 'delete-ehr-by-id':
      return <ComingSoonView navId={id} />;
    case 'delete-composition':
      return <ComingSoonView navId={id} />;
    case 'about':
    case 'docs':
    case 'mostrand-api-reference':
    case 'mostrand-help':
      return null;
    default:
      return failUnhandledNavId(id);
  }
}
