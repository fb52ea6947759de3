package stack;

/** Stand-in of an access control context, made by the VM from the stack's domains. */
public final class Context {
  final Domain[] domains;
  final boolean privileged;
  Context privilegedContext;

  Context(Domain[] domains, boolean privileged) {
    this.domains = domains;
    this.privileged = privileged;
  }
}
