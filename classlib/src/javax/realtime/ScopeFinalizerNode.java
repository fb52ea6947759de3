/*
 * A scope's list of objects with finalizers: the VM links a node per object behind the scope's
 * head node (next at word 3, object at word 4), in the scope's own memory.
 */
package javax.realtime;

final class ScopeFinalizerNode {
    ScopeFinalizerNode next;
    Object object;
}
