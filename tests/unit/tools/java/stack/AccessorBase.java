package stack;

/** Stands for the base classes of reflection's generated accessors. */
public class AccessorBase {}
